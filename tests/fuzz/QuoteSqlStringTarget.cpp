#include "FuzzTargets.h"
#include "descriptions/Markup.h"

namespace velloran::fuzz {

// QuoteSQLString yields one SQL string literal: a quote at both ends, every quote inside
// doubled, and inside it the text with its link marks removed and its "\n" made CR LF.
int FuzzQuoteSqlString(const uint8_t* data, size_t size) {
    const QString text = TextFrom(data, size);
    if (text.isEmpty()) return 0;  // only non-empty descriptions are quoted
    const QString sql = descriptions::QuoteSQLString(text);
    const std::string detail = "input: " + Printable(text) + "\noutput: " + Printable(sql);
    const QChar quote = QLatin1Char('\'');

    FUZZ_CHECK(sql.size() >= 2 && sql.front() == quote && sql.back() == quote, detail);
    QString inner;
    for (qsizetype i = 1; i + 1 < sql.size(); ++i) {
        if (sql.at(i) == quote) {
            FUZZ_CHECK(i + 2 < sql.size() && sql.at(i + 1) == quote, detail);
            ++i;
        }
        inner += sql.at(i);
    }
    FUZZ_CHECK(!inner.contains(QStringLiteral("@@")), detail);
    FUZZ_CHECK(!inner.contains(QStringLiteral("\\n"), Qt::CaseInsensitive), detail);

    QString expected = text;
    expected.remove(QStringLiteral("@@"));
    expected.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"), Qt::CaseInsensitive);
    FUZZ_CHECK(inner == expected, detail);
    return 0;
}

}  // namespace velloran::fuzz
