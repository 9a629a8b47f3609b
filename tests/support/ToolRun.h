#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace velloran::testing {

// What a program run by a test printed and how it ended (-1: it crashed or did not end).
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs program with args, input on its standard input, for at most five minutes.
inline ToolRun Tool(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

#ifdef VELLORAN_DOC_PATH
// Runs the velloran-doc the build made.
inline ToolRun VelloranDoc(const QStringList& args) {
    return Tool(QStringLiteral(VELLORAN_DOC_PATH), args);
}
#endif

}  // namespace velloran::testing
