#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <ostream>

namespace velloran::testing {

// Path of a database built from tests/fixtures.
inline QString FixtureDatabase(const QString& name) {
    return QStringLiteral(VELLORAN_TESTDATA_DIR "/%1.fdb").arg(name);
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Lines of a list that start with the prefix.
inline int CountPrefixed(const QStringList& lines, const QString& prefix) {
    int count = 0;
    for (const QString& line : lines) count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

}  // namespace velloran::testing

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
