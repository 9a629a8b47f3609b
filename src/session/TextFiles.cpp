#include "session/TextFiles.h"

#include "common/Error.h"
#include "descriptions/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>

#include <unistd.h>

namespace velloran::session {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

[[noreturn]] void FailWrite(const QString& path, const QString& reason) {
    throw Error(QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason));
}

// Appends the lines' UTF-8, joined by line breaks, to bytes. Encoded line by line into room
// made once: joining them first copied every line once more. A lone surrogate, which the
// encoder writes as U+FFFD, takes the join's way, which writes "?", as the files always had.
void AppendJoined(QByteArray& bytes, const QStringList& lines) {
    const qsizetype at = bytes.size();
    qsizetype room = 0;
    for (const QString& line : lines) room += (line.size() + 2) * 3;
    bytes.resize(at + room);
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    char* out = bytes.data() + at;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            *out++ = '\r';
            *out++ = '\n';
        }
        out = utf8.appendToBuffer(out, lines[i]);
    }
    if (utf8.hasError()) {
        bytes.truncate(at);
        bytes += lines.join(kLineBreak).toUtf8();
        return;
    }
    bytes.truncate(out - bytes.constData());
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
        m_bytes.resize(0);  // keeps its room
        if (!m_empty) m_bytes += "\r\n";
        AppendJoined(m_bytes, lines);
        m_empty = false;
        errno = 0;
        if (m_file.write(m_bytes) != m_bytes.size()) fail(errno);
    }
    int handle() const { return m_file.handle(); }
    void commit() {
        if (!m_file.commit()) fail();
    }
    QString fileName() const { return m_file.fileName(); }

private:
    // The reason is read before the file is dropped, which clears it. A short write leaves
    // QSaveFile's reason at "Unknown error" (a disk that fills during the write); errno
    // still names it.
    [[noreturn]] void fail(int error = 0) {
        FailWrite(m_file.fileName(),
                  error ? descriptions::SystemMessage(error) : m_file.errorString());
    }

    QSaveFile m_file;
    QByteArray m_bytes;  // the last write's, kept for its room
    bool m_empty = true;
};

}  // namespace

QByteArray JoinLines(const QStringList& lines) {
    QByteArray bytes;
    AppendJoined(bytes, lines);
    return bytes;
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

// Starts writing the files to the disk as the run writes them, on a thread of its own. The
// commit syncs each file before it takes its place and would otherwise wait for all of a
// large document at the end (some 50 ms for 80 MB); started on the run's thread, the
// system's part of the writing cost that thread a tenth of its time.
class FileSetSink::WriteBehind {
public:
    explicit WriteBehind(std::vector<int> handles) : m_handles(std::move(handles)) {
#ifdef __linux__
        try {
            m_thread = std::thread([this] { loop(); });
        } catch (const std::system_error&) {
            // No thread to be had: the commit's sync writes everything.
        }
#endif
    }
    ~WriteBehind() {
        stop();
    }
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    void written() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_written = true;
        }
        m_changed.notify_one();
    }

    // Returns once no call on the files is under way, before they are closed.
    void stop() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_one();
        if (m_thread.joinable()) m_thread.join();
    }

private:
    void loop() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stop || m_written; });
            if (m_stop) return;
            m_written = false;
            lock.unlock();
#ifdef __linux__
            for (const int handle : m_handles)
                ::sync_file_range(handle, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
            lock.lock();
        }
    }

    const std::vector<int> m_handles;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_written = false;
    bool m_stop = false;
    std::thread m_thread;
};

FileSetSink::FileSetSink(const QDir& dir, const QString& base) {
    std::vector<int> handles;
    for (const char* extension : {".html", ".ini", ".sql", ".pas"}) {
        m_files.push_back(std::make_unique<Target>(dir.filePath(base + extension)));
        handles.push_back(m_files.back()->file.handle());
    }
    m_writeBehind = std::make_unique<WriteBehind>(std::move(handles));
}

FileSetSink::~FileSetSink() = default;

void FileSetSink::flush() {
    constexpr qsizetype kLinesPerWrite = 4096;
    const generate::Outputs& out = lines();
    if (out.html.size() + out.descriptions.size() + out.sql.size() + out.code.size() >=
        kLinesPerWrite)
        write();
}

void FileSetSink::write() {
    generate::Outputs& out = lines();
    QStringList* lists[] = {&out.html, &out.descriptions, &out.sql, &out.code};
    for (size_t i = 0; i < m_files.size(); ++i) {
        m_files[i]->file.append(*lists[i]);
        lists[i]->clear();
    }
    m_writeBehind->written();
}

namespace {

// A second name for the file at path (a hard link beside it), or empty when there is no
// file or no link can be made.
QString KeepPrevious(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink()) return QString();
    const QString name =
        info.dir().filePath(QStringLiteral(".%1.%2.previous").arg(info.fileName()).arg(::getpid()));
    const QByteArray link = QFile::encodeName(name);
    ::unlink(link.constData());  // left by a killed run with the same process number
    return ::link(QFile::encodeName(path).constData(), link.constData()) == 0 ? name : QString();
}

// Puts the previous file back under its name (none before: removes the new one).
bool Restore(const QString& target, const QString& previous) {
    const QByteArray to = QFile::encodeName(target);
    if (previous.isEmpty()) return ::unlink(to.constData()) == 0;
    return ::rename(QFile::encodeName(previous).constData(), to.constData()) == 0;
}

}  // namespace

// The files are replaced as a set: each previous file gets a second name first, so that when
// a rename fails the files already replaced get their previous text back. Where that fails
// too, the message names the files replaced and where their previous texts are.
void FileSetSink::commit() {
    write();
    m_writeBehind->stop();
    std::vector<QString> previous;  // second name of each previous file; empty: none
    for (const auto& target : m_files) previous.push_back(KeepPrevious(target->file.fileName()));
    size_t failed = m_files.size();
    QString message;
    for (size_t i = 0; i < m_files.size() && failed == m_files.size(); ++i) {
        try {
            m_files[i]->file.commit();
        } catch (const Error& e) {
            failed = i;
            message = e.message();
        }
    }
    QStringList replaced, kept, saved;
    for (size_t i = 0; i < m_files.size(); ++i) {
        const QString target = m_files[i]->file.fileName();
        const bool restored =
            i >= failed || failed == m_files.size() || Restore(target, previous[i]);
        if (failed < m_files.size()) (restored ? kept : replaced) << QFileInfo(target).fileName();
        if (previous[i].isEmpty()) continue;
        if (restored)
            QFile::remove(previous[i]);
        else
            saved << QFileInfo(previous[i]).fileName();
    }
    if (failed == m_files.size()) return;
    if (!message.endsWith(QLatin1Char('.'))) message += QLatin1Char('.');
    if (replaced.isEmpty()) {
        message += QStringLiteral(" The previous files were kept.");
    } else {
        message += QStringLiteral(" Replaced: %1. Kept as before: %2.")
                       .arg(replaced.join(QStringLiteral(", ")), kept.join(QStringLiteral(", ")));
    }
    if (!saved.isEmpty())
        message += QStringLiteral(" The previous texts of the replaced files are in %1.")
                       .arg(saved.join(QStringLiteral(", ")));
    throw Error(message);
}

void WriteBytesFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || !file.commit())
        FailWrite(path, file.errorString());
}

namespace {
constexpr qsizetype kStreamedPart = 1 << 20;
}  // namespace

StreamedFile::StreamedFile(const QString& path) : m_file(std::make_unique<QSaveFile>(path)) {
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        FailWrite(path, m_file->errorString());
    m_buffer.reserve(kStreamedPart);
}

StreamedFile::~StreamedFile() = default;

void StreamedFile::write(const QByteArray& bytes) {
    m_buffer += bytes;
    if (m_buffer.size() >= kStreamedPart) writeBuffer();
}

void StreamedFile::writeBuffer() {
    if (m_file->write(m_buffer) != m_buffer.size())
        FailWrite(m_file->fileName(), m_file->errorString());
    m_buffer.clear();
}

void StreamedFile::commit() {
    writeBuffer();
    if (!m_file->commit()) FailWrite(m_file->fileName(), m_file->errorString());
}

void WriteFileTree(const QDir& dir, const std::vector<generate::RenderedFile>& files) {
    // Folders first, so a folder that cannot be made stops the run before any file changes.
    for (const generate::RenderedFile& file : files) {
        const QString folder = QFileInfo(dir.filePath(file.path)).path();
        if (!QDir().mkpath(folder))
            throw Error(QStringLiteral("Cannot create folder \"%1\".").arg(folder));
    }
    for (const generate::RenderedFile& file : files)
        WriteBytesFile(dir.filePath(file.path), file.bytes);
}

}  // namespace velloran::session
