/*
 * Turns raw fuzzer bytes into a QString for the targets, and any QString into ASCII for failure
 * messages.
 */
#include "FuzzTargets.h"

#include <cstdio>

namespace velloran::fuzz {

QString TextFrom(const uint8_t* data, size_t size) {
    if (size == 0) return QString();
    const bool utf16 = (data[0] & 1) == 0;
    ++data;
    --size;
    if (!utf16) return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // An odd last byte is dropped: five bytes after the first give two units.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(data[2 * i] | (data[2 * i + 1] << 8)));
    return text;
}

std::string Printable(const QString& text) {
    std::string out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F) {
            out += char(u);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(u));
            out += buffer;
        }
    }
    return out;
}

}  // namespace velloran::fuzz
