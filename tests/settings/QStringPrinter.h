#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

// Shows QString values in failure messages, non-ASCII units as \uXXXX so that scrambled
// texts stay readable.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"';
    for (const QChar unit : text) {
        if (unit.unicode() >= 0x20 && unit.unicode() < 0x7F) {
            *os << static_cast<char>(unit.unicode());
        } else {
            *os << "\\u"
                << QStringLiteral("%1").arg(unit.unicode(), 4, 16, QLatin1Char('0')).toStdString();
        }
    }
    *os << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0) *os << ", ";
        PrintTo(list.at(i), os);
    }
    *os << '}';
}
