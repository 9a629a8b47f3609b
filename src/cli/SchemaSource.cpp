#include "cli/SchemaSource.h"

#include "common/Error.h"
#include "common/FileDescriptor.h"
#include "descriptions/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velloran::cli {

namespace {

const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

[[noreturn]] void Fail(const QString& path, const QString& what) {
    throw Error(QStringLiteral("\"%1\": %2.").arg(path, what));
}

const QString& TooLarge() {
    static const QString text = QStringLiteral("larger than %1 MB, the most a schema.json may have")
                                    .arg(kMaxSchemaJsonBytes / (1024 * 1024));
    return text;
}

// Reads fd to its end or until more than limit bytes have come.
QByteArray ReadUpTo(const QString& path, int fd, qint64 limit) {
    QByteArray bytes;
    constexpr qsizetype kPart = 1 << 16;
    for (;;) {
        const qsizetype at = bytes.size();
        bytes.resize(at + kPart);
        const ssize_t n = ::read(fd, bytes.data() + at, size_t(kPart));
        if (n < 0 && errno == EINTR) {
            bytes.truncate(at);
            continue;
        }
        if (n < 0) Fail(path, descriptions::SystemMessage(errno));
        bytes.truncate(at + n);
        if (n == 0 || bytes.size() > limit) return bytes;
    }
}

enum class Content { Object, Array, Blank, Other };

// What the text begins with after an optional byte order mark and JSON's blanks.
Content Sniff(const QByteArray& bytes) {
    qsizetype i = bytes.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    if (i == bytes.size()) return Content::Blank;
    if (bytes[i] == '{') return Content::Object;
    if (bytes[i] == '[') return Content::Array;
    return Content::Other;
}

QByteArray WithoutMark(QByteArray bytes) {
    if (bytes.startsWith(kByteOrderMark)) bytes.remove(0, kByteOrderMark.size());
    return bytes;
}

// A path the shell gives for a pipe: standard input or an inherited descriptor.
bool IsDescriptorPath(const QString& path) {
    return path == QLatin1String("/dev/stdin") || path.startsWith(QLatin1String("/dev/fd/")) ||
           path.startsWith(QLatin1String("/proc/self/fd/"));
}

QString KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
    return QStringLiteral("not a regular file");
}

}  // namespace

std::optional<QByteArray> ReadSchemaJson(const QString& path, const QByteArray& pathBytes) {
    struct stat info {};
    // No such local file: a database path for the engine, perhaps on a server.
    if (::stat(pathBytes.constData(), &info) != 0) return std::nullopt;
    const bool stream = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
    if (!S_ISREG(info.st_mode) && !(stream && IsDescriptorPath(path)))
        Fail(path, QStringLiteral("%1, not a schema.json file or a database (a pipe can be given "
                                  "as /dev/stdin or <(...))")
                       .arg(KindOf(info.st_mode)));
    // A FIFO by name is refused above; the shell's pipe has its writer, so no wait on open.
    const FileDescriptor fd(
        ::open(pathBytes.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (stream ? 0 : O_NONBLOCK)));
    if (fd.get() < 0) Fail(path, descriptions::SystemMessage(errno));
    if (stream) {
        // A pipe is read once, whole: what is sniffed is what is parsed.
        const QByteArray bytes = ReadUpTo(path, fd.get(), kMaxSchemaJsonBytes);
        if (bytes.size() > kMaxSchemaJsonBytes) Fail(path, TooLarge());
        switch (Sniff(bytes)) {
            case Content::Object:
                return WithoutMark(bytes);
            case Content::Array:
                Fail(path, QStringLiteral("not a schema.json object but a JSON array"));
            default:
                Fail(path, QStringLiteral("not a schema.json text (a database cannot be read "
                                          "from a pipe)"));
        }
    }
    // Enough of the beginning to see past the blanks, however many there are.
    QByteArray head;
    Content content = Content::Blank;
    while (content == Content::Blank) {
        const qsizetype before = head.size();
        head += ReadUpTo(path, fd.get(), 1 << 16);
        content = Sniff(head);
        if (head.size() == before || head.size() > kMaxSchemaJsonBytes) break;
    }
    if (content == Content::Other) return std::nullopt;
    if (content == Content::Array)
        Fail(path, QStringLiteral("not a schema.json object but a JSON array"));
    if (head.isEmpty()) return std::nullopt;  // an empty file: the engine's answer
    if (info.st_size > kMaxSchemaJsonBytes) Fail(path, TooLarge());
    return WithoutMark(descriptions::ReadRegularFile(path, kMaxSchemaJsonBytes,
                                                     QStringLiteral("schema.json file")));
}

QString EscapeControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '\n':
                out += QLatin1String("\\n");
                break;
            case '\r':
                out += QLatin1String("\\r");
                break;
            case '\t':
                out += QLatin1String("\\t");
                break;
            default:
                if (c.category() == QChar::Other_Control)
                    out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
                else
                    out += c;
        }
    }
    return out;
}

}  // namespace velloran::cli
