#pragma once

#include "generate/Formats.h"
#include "generate/Outputs.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace velloran::session {

// ReplacingFile writes a file through a temporary file that replaces path only at commit(),
// so a failed write leaves the previous file intact. A symbolic link at path is replaced
// itself, its target never written. The temporary file is made beside path, or at temporary
// when given, and removed unless committed. Failures throw Error
// 'Cannot write file "<path>". <system's reason>'.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& path, const QString& temporary = QString());
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void write(const QByteArray& bytes);
    // Ends the writing, synced to the disk when asked; commit() then only renames.
    void close(bool sync);
    void commit();
    int handle() const { return m_fd; }
    QString fileName() const { return m_path; }

private:
    [[noreturn]] void fail(const QString& reason) const;

    QString m_path;
    QString m_temporary;
    int m_fd = -1;
    bool m_committed = false;
};

// The on-disk form of every text the program writes: lines joined by CR LF, none
// after the last, UTF-8 without BOM (the encoding the descriptions reader reads back).
QByteArray JoinLines(const QStringList& lines);

// Writes the lines to path through a temporary file that replaces the old file
// only when complete, so a failed write leaves the previous file intact.
// Throws Error with the system's message on failure.
void WriteTextFile(const QString& path, const QStringList& lines);

// Writes bytes as they are to path through a temporary file (see WriteTextFile).
void WriteBytesFile(const QString& path, const QByteArray& bytes);

// StreamedFile writes a file part by part through a temporary file that replaces the old
// file only at commit(), so a run that fails leaves the previous file intact. Failures throw
// Error with the system's message, as WriteBytesFile's do.
class StreamedFile {
public:
    explicit StreamedFile(const QString& path);
    ~StreamedFile();
    void write(const QByteArray& bytes);
    void commit();

private:
    void writeBuffer();

    std::unique_ptr<ReplacingFile> m_file;
    QByteArray m_buffer;  // written in large parts: a write per object cost more than the object
};

// Makes the folder and those above it; throws Error 'Cannot create folder "<path>". <reason>.'
void MakeFolder(const QString& path);

// Writes the files below dir as a set: the folders are made first, so a folder that cannot
// be made changes no file; the files are written and synced apart from the old ones, which
// they replace together at the end (see FileSetSink::commit).
void WriteFileTree(const QDir& dir, const std::vector<generate::RenderedFile>& files);

// FileSetSink streams the four texts of a run to BASE.html, BASE.ini, BASE.sql and
// BASE.pas in dir, each through a temporary file that replaces the old file only at
// commit(). Memory holds the lines of the objects since the last write (some thousand
// lines, written together: a write per object and file cost a large run a tenth of its
// time); a run that fails leaves the old files.
// commit() replaces the four as a set: when one cannot be put in place, the ones already
// replaced get their previous text back, or the message says which were replaced.
class FileSetSink final : public generate::OutputSink {
public:
    FileSetSink(const QDir& dir, const QString& base);
    ~FileSetSink() override;
    void flush() override;
    void commit() override;

private:
    void write();

    struct Target;
    class WriteBehind;
    QDir m_dir;
    std::vector<std::unique_ptr<Target>> m_files;
    std::unique_ptr<WriteBehind> m_writeBehind;  // after m_files: stops before they close
};

}  // namespace velloran::session
