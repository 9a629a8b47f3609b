#include "FuzzTargets.h"
#include "descriptions/Markup.h"

namespace velloran::fuzz {

// QuoteSQLString yields one SQL string literal that stores exactly the markup's text: a hex
// literal of its UTF-8 (_UTF8 x'...'), or a quoted one (with _UTF8 before it unless all
// ASCII) holding no control character but LF and tab, every quote inside doubled.
int FuzzQuoteSqlString(const uint8_t* data, size_t size) {
    const QString text = TextFrom(data, size);
    if (text.isEmpty()) return 0;  // only non-empty descriptions are quoted
    const QString sql = descriptions::QuoteSQLString(text);
    const QString expected = descriptions::DescriptionText(text);
    const std::string detail = "input: " + Printable(text) + "\noutput: " + Printable(sql);
    const QChar quote = QLatin1Char('\'');

    const QString hexOpen = QStringLiteral("_UTF8 x'");
    if (sql.startsWith(hexOpen)) {
        FUZZ_CHECK(sql.back() == quote, detail);
        const QString hex = sql.mid(hexOpen.size(), sql.size() - hexOpen.size() - 1);
        FUZZ_CHECK(QByteArray::fromHex(hex.toLatin1()) == expected.toUtf8(), detail);
        return 0;
    }
    const bool introduced = sql.startsWith(QStringLiteral("_UTF8 '"));
    const QString literal = introduced ? sql.mid(6) : sql;
    FUZZ_CHECK(literal.size() >= 2 && literal.front() == quote && literal.back() == quote, detail);
    QString inner;
    bool ascii = true;
    for (qsizetype i = 1; i + 1 < literal.size(); ++i) {
        const QChar c = literal.at(i);
        if (c == quote) {
            FUZZ_CHECK(i + 2 < literal.size() && literal.at(i + 1) == quote, detail);
            ++i;
        }
        FUZZ_CHECK(c.unicode() >= 0x20 || c == QLatin1Char('\n') || c == QLatin1Char('\t'), detail);
        ascii = ascii && c.unicode() < 0x7f;
        inner += c;
    }
    FUZZ_CHECK(introduced != ascii, detail);
    FUZZ_CHECK(inner == expected, detail);
    return 0;
}

}  // namespace velloran::fuzz
