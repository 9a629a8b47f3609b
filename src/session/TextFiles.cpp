#include "session/TextFiles.h"

#include "common/Error.h"
#include "descriptions/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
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

// The reason a system call failed, read at once: later calls may change errno.
QString LastSystemError() {
    return descriptions::SystemMessage(errno);
}

// Writes all of bytes to fd; false with errno set when the file system refuses part.
bool WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

// The temporary file is made beside path, never beside a link's target, and is renamed over
// path itself: a link in the folder is replaced by the new file, and nothing outside the
// folder is written. A regular file's permissions and group carry over to its successor.
ReplacingFile::ReplacingFile(const QString& path, const QString& temporary) : m_path(path) {
    const QByteArray target = QFile::encodeName(path);
    struct stat previous {};
    const bool exists = ::lstat(target.constData(), &previous) == 0;
    if (exists && S_ISDIR(previous.st_mode)) fail(descriptions::SystemMessage(EISDIR));
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporary = temporary.isEmpty()
                          ? QStringLiteral("%1.%2").arg(path).arg(
                                QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                          : temporary;
        // 0666 as QSaveFile's: the umask decides a new file's permissions.
        m_fd = ::open(QFile::encodeName(m_temporary).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (m_fd < 0 && (errno != EEXIST || !temporary.isEmpty() || attempt > 16))
            fail(LastSystemError());
    }
    if (exists && S_ISREG(previous.st_mode)) {
        // The group goes first: changing it may clear the set-group-ID bit.
        if (previous.st_gid != ::getegid()) (void)::fchown(m_fd, uid_t(-1), previous.st_gid);
        (void)::fchmod(m_fd, previous.st_mode & 07777);
    }
}

ReplacingFile::~ReplacingFile() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_committed && !m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
}

void ReplacingFile::write(const QByteArray& bytes) {
    if (!WriteAll(m_fd, bytes.constData(), bytes.size())) fail(LastSystemError());
}

void ReplacingFile::close(bool sync) {
    if (m_fd < 0) return;
    const int fd = m_fd;
    m_fd = -1;
    int result = 0;
    while ((result = sync ? ::fsync(fd) : 0) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        const QString reason = LastSystemError();
        ::close(fd);
        fail(reason);
    }
    if (::close(fd) != 0 && errno != EINTR) fail(LastSystemError());
}

void ReplacingFile::commit() {
    close(true);
    if (::rename(QFile::encodeName(m_temporary).constData(),
                 QFile::encodeName(m_path).constData()) != 0)
        fail(LastSystemError());
    m_committed = true;
}

void ReplacingFile::fail(const QString& reason) const {
    FailWrite(m_path, reason);
}

namespace {

// One file of the four written through a temporary file. Each write goes to the system at
// once, so a write the file system refuses (a full disk) fails where it happens.
class SafeFile {
public:
    explicit SafeFile(const QString& path) : m_file(path) {}
    // Appends lines, each after a line break except the file's first line.
    void append(const QStringList& lines) {
        if (lines.isEmpty()) return;
        m_bytes.resize(0);  // keeps its room
        if (!m_empty) m_bytes += "\r\n";
        AppendJoined(m_bytes, lines);
        m_empty = false;
        m_file.write(m_bytes);
    }
    int handle() const { return m_file.handle(); }
    ReplacingFile& file() { return m_file; }

private:
    ReplacingFile m_file;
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
    file.file().commit();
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

FileSetSink::FileSetSink(const QDir& dir, const QString& base) : m_dir(dir) {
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

// The entry a file replaces: none, or one kept under a second name, or one that could not be.
struct Previous {
    bool existed = false;
    QString name;  // the second name; empty: none could be made
};

// A second name for the entry at path (a hard link beside it: to the file, or to the link
// itself, never its target).
Previous KeepPrevious(const QString& path) {
    struct stat info {};
    const QByteArray from = QFile::encodeName(path);
    if (::lstat(from.constData(), &info) != 0) return {};
    const QFileInfo place(path);
    const QString name = place.dir().filePath(
        QStringLiteral(".%1.%2.previous").arg(place.fileName()).arg(::getpid()));
    const QByteArray link = QFile::encodeName(name);
    ::unlink(link.constData());  // left by a killed run with the same process number
    if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, link.constData(), 0) != 0)
        return {true, QString()};
    return {true, name};
}

// Puts the previous entry back under its name (none before: removes the new file). A previous
// entry without a second name cannot come back: the new file stays rather than leave none.
bool Restore(const QString& target, const Previous& previous) {
    const QByteArray to = QFile::encodeName(target);
    if (!previous.existed) return ::unlink(to.constData()) == 0;
    if (previous.name.isEmpty()) return false;
    return ::rename(QFile::encodeName(previous.name).constData(), to.constData()) == 0;
}

// The names for a message: all of a few, the first of many and their count.
QString NameList(const QStringList& names) {
    constexpr int kNamed = 8;
    if (names.size() <= kNamed) return names.join(QStringLiteral(", "));
    return QStringLiteral("%1 and %2 more")
        .arg(names.mid(0, kNamed).join(QStringLiteral(", ")))
        .arg(names.size() - kNamed);
}

// Puts the files in place as a set: each previous entry gets a second name first, so that
// when a rename fails the files already replaced get their previous text back. Where that
// fails too, the message names the files replaced and where their previous texts are.
void CommitAsSet(const std::vector<ReplacingFile*>& files, const QDir& dir) {
    std::vector<Previous> previous;
    for (const ReplacingFile* file : files) previous.push_back(KeepPrevious(file->fileName()));
    size_t failed = files.size();
    QString message;
    for (size_t i = 0; i < files.size() && failed == files.size(); ++i) {
        try {
            files[i]->commit();
        } catch (const Error& e) {
            failed = i;
            message = e.message();
        }
    }
    QStringList replaced, kept, saved;
    for (size_t i = 0; i < files.size(); ++i) {
        const QString target = files[i]->fileName();
        const bool restored = i >= failed || failed == files.size() || Restore(target, previous[i]);
        if (failed < files.size()) (restored ? kept : replaced) << dir.relativeFilePath(target);
        if (previous[i].name.isEmpty()) continue;
        if (restored)
            ::unlink(QFile::encodeName(previous[i].name).constData());
        else
            saved << dir.relativeFilePath(previous[i].name);
    }
    if (failed == files.size()) return;
    if (!message.endsWith(QLatin1Char('.'))) message += QLatin1Char('.');
    if (replaced.isEmpty()) {
        message += QStringLiteral(" The previous files were kept.");
    } else {
        message += QStringLiteral(" Replaced: %1. Kept as before: %2.")
                       .arg(NameList(replaced), NameList(kept));
    }
    if (!saved.isEmpty())
        message += QStringLiteral(" The previous texts of the replaced files are in %1.")
                       .arg(NameList(saved));
    throw Error(message);
}

}  // namespace

void FileSetSink::commit() {
    write();
    m_writeBehind->stop();
    std::vector<ReplacingFile*> set;
    for (const auto& target : m_files) set.push_back(&target->file.file());
    CommitAsSet(set, m_dir);
}

void WriteBytesFile(const QString& path, const QByteArray& bytes) {
    ReplacingFile file(path);
    file.write(bytes);
    file.commit();
}

namespace {
constexpr qsizetype kStreamedPart = 1 << 20;
}  // namespace

StreamedFile::StreamedFile(const QString& path) : m_file(std::make_unique<ReplacingFile>(path)) {
    m_buffer.reserve(kStreamedPart);
}

StreamedFile::~StreamedFile() = default;

void StreamedFile::write(const QByteArray& bytes) {
    m_buffer += bytes;
    if (m_buffer.size() >= kStreamedPart) writeBuffer();
}

void StreamedFile::writeBuffer() {
    m_file->write(m_buffer);
    m_buffer.clear();
}

void StreamedFile::commit() {
    writeBuffer();
    m_file->commit();
}

void MakeFolder(const QString& path) {
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(path).toStdString(), error);
    if (error)
        throw Error(QStringLiteral("Cannot create folder \"%1\". %2.")
                        .arg(path, QString::fromLocal8Bit(error.message())));
}

namespace {

// The files are written to a folder of their own inside dir and synced together (a sync per
// file made a large folder slow), then renamed into place as a set: a failure before the
// renames leaves every previous file, never a part of the new set.
void WriteTreeAsSet(const QDir& dir, const std::vector<generate::RenderedFile>& files) {
    const QTemporaryDir staging(dir.filePath(QStringLiteral(".velloran-XXXXXX")));
    if (!staging.isValid())
        throw Error(QStringLiteral("Cannot create folder \"%1\". %2.")
                        .arg(staging.path(), staging.errorString()));
    std::vector<std::unique_ptr<ReplacingFile>> written;
    std::vector<ReplacingFile*> set;
    for (const generate::RenderedFile& file : files) {
        written.push_back(std::make_unique<ReplacingFile>(
            dir.filePath(file.path), staging.filePath(QString::number(written.size()))));
        written.back()->write(file.bytes);
        written.back()->close(false);
        set.push_back(written.back().get());
    }
    const int folder =
        ::open(QFile::encodeName(staging.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = folder >= 0 && ::syncfs(folder) == 0;
    const QString reason = LastSystemError();
    if (folder >= 0) ::close(folder);
    if (!synced && !files.empty()) FailWrite(dir.filePath(files.front().path), reason);
    CommitAsSet(set, dir);
}

}  // namespace

void WriteFileTree(const QDir& dir, const std::vector<generate::RenderedFile>& files) {
    // Folders first, so a folder that cannot be made stops the run before any file changes.
    QStringList made;  // the folders this run made, removed again when it fails
    for (const generate::RenderedFile& file : files) {
        const QString folder = QFileInfo(dir.filePath(file.path)).path();
        if (made.contains(folder) || QFileInfo(folder).isDir()) continue;
        MakeFolder(folder);
        made << folder;
    }
    try {
        WriteTreeAsSet(dir, files);
    } catch (const Error&) {
        for (auto it = made.crbegin(); it != made.crend(); ++it)
            ::rmdir(QFile::encodeName(*it).constData());
        throw;
    }
}

}  // namespace velloran::session
