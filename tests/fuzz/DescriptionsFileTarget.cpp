#include "FuzzTargets.h"
#include "common/Error.h"
#include "descriptions/DescriptionsFile.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

namespace velloran::fuzz {

namespace {

// A default no lookup can return: UTF-8 decoding never yields a lone surrogate.
const QString kMissing = QString(QChar(char16_t(0xD800)));

const QByteArray kProbeSection = "velloran-probe";
const QByteArray kProbe = "\n[ Velloran-Probe ]\n  probe-key =  probe value \t\n";

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\v') ||
           c == QLatin1Char('\f');
}

bool WellFormed(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate()) return false;
            ++i;
        } else if (text.at(i).isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// Names to look up: what the text itself offers as section names and keys, so that
// lookups hit as well as miss.
struct Names {
    QList<QString> sections;
    QList<QString> keys;
};

Names NamesIn(const QByteArray& bytes) {
    Names names;
    for (const QByteArray& line : bytes.split('\n')) {
        if (names.sections.size() + names.keys.size() > 64) break;
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.lastIndexOf(']');
            names.sections << QString::fromUtf8(trimmed.mid(1, close > 0 ? close - 1 : -1));
        } else if (const qsizetype eq = trimmed.indexOf('='); eq > 0) {
            names.keys << QString::fromUtf8(trimmed.left(eq));
        }
    }
    if (names.sections.isEmpty()) names.sections << QString();
    if (names.keys.isEmpty()) names.keys << QString();
    return names;
}

QString FilePath() {
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("fuzz.ini"));
}

}  // namespace

// Reading any bytes fails only for bytes that are no INI text (binary data, UTF-16, JSON), with
// a message that says so; otherwise a lookup gives the default or one well-formed line, whole (no
// more units than the file has bytes), without leading blanks, a found value means the section counts as present,
// and a well-formed section after the bytes is always read.
int FuzzDescriptionsFile(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(FilePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(bytes);
        file.write(kProbe);
    }
    const descriptions::DescriptionsFile file(FilePath());
    const std::string detail = "file: " + Printable(QString::fromLatin1(bytes));
    if (!descriptions::WhyNotIniText(bytes + kProbe).isEmpty()) {
        bool refused = false;
        try {
            file.value(QStringLiteral("VELLORAN-PROBE"), QStringLiteral("Probe-Key"), kMissing);
        } catch (const Error& e) {
            refused = e.message().contains(QStringLiteral("is not an INI text"));
        }
        FUZZ_CHECK(refused, detail);
        return 0;
    }

    const Names names = NamesIn(bytes);
    for (const QString& section : names.sections) {
        for (const QString& key : names.keys) {
            const QString value = file.value(section, key, kMissing);
            if (value == kMissing) continue;
            const std::string found = detail + "\n[" + Printable(section) + "] " + Printable(key) +
                                      " = " + Printable(value);
            FUZZ_CHECK(value.size() <= bytes.size(), found);
            FUZZ_CHECK(WellFormed(value), found);
            FUZZ_CHECK(!value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')),
                       found);
            FUZZ_CHECK(value.isEmpty() || !IsBlank(value.front()), found);
            FUZZ_CHECK(file.hasSection(section), found);
            FUZZ_CHECK(!descriptions::ReadTemplateValue(&file, section, key, QStringLiteral("0"))
                            .isEmpty(),
                       found);
        }
    }
    if (!QString::fromUtf8(bytes).toCaseFolded().contains(QString::fromLatin1(kProbeSection))) {
        FUZZ_CHECK(file.value(QStringLiteral("VELLORAN-PROBE"), QStringLiteral("Probe-Key"),
                              kMissing) == QStringLiteral("probe value"),
                   detail);
    }
    return 0;
}

}  // namespace velloran::fuzz
