#include "session/TextFiles.h"

#include "common/Error.h"
#include "descriptions/RegularFile.h"

#include <QSaveFile>
#include <cerrno>

namespace velloran::session {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

[[noreturn]] void FailWrite(const QString& path, const QString& reason) {
    throw Error(QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason));
}

// One file written through a temporary file. Unbuffered, a write the file system
// refuses (a full disk) fails at write(); buffered, the last flush would happen
// inside commit(), which ignores its failure and puts the short temporary file in
// place of the previous one.
class SafeFile {
public:
    explicit SafeFile(const QString& path) : m_file(path) {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail();
    }
    // Appends lines, each after a line break except the file's first line.
    void append(const QStringList& lines) {
        if (lines.isEmpty()) return;
        QByteArray bytes = m_empty ? QByteArray() : kLineBreak.toUtf8();
        bytes += JoinLines(lines);
        m_empty = false;
        errno = 0;
        if (m_file.write(bytes) != bytes.size()) fail(errno);
    }
    void commit() {
        if (!m_file.commit()) fail();
    }

private:
    // The reason is read before the file is dropped, which clears it. A short write leaves
    // QSaveFile's reason at "Unknown error" (a disk that fills during the write); errno
    // still names it.
    [[noreturn]] void fail(int error = 0) {
        FailWrite(m_file.fileName(),
                  error ? descriptions::SystemMessage(error) : m_file.errorString());
    }

    QSaveFile m_file;
    bool m_empty = true;
};

}  // namespace

QByteArray JoinLines(const QStringList& lines) {
    return lines.join(kLineBreak).toUtf8();
}

void WriteTextFile(const QString& path, const QStringList& lines) {
    SafeFile file(path);
    file.append(lines);
    file.commit();
}

struct FileSetSink::Target {
    explicit Target(const QString& path) : file(path) {}
    SafeFile file;
};

FileSetSink::FileSetSink(const QDir& dir, const QString& base) {
    for (const char* extension : {".html", ".ini", ".sql", ".pas"})
        m_files.push_back(std::make_unique<Target>(dir.filePath(base + extension)));
}

FileSetSink::~FileSetSink() = default;

void FileSetSink::flush() {
    generate::Outputs& out = lines();
    QStringList* lists[] = {&out.html, &out.descriptions, &out.sql, &out.code};
    for (size_t i = 0; i < m_files.size(); ++i) {
        m_files[i]->file.append(*lists[i]);
        lists[i]->clear();
    }
}

void FileSetSink::commit() {
    for (auto& target : m_files) target->file.commit();
}

}  // namespace velloran::session
