#include "descriptions/RegularFile.h"

#include "common/Error.h"
#include "common/FileDescriptor.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace velloran::descriptions {

namespace {

// Backing a huge buffer by large pages saves most of the page faults of filling it.
void AdviseLargePages(char* data, qsizetype size) {
#ifdef MADV_HUGEPAGE
    constexpr quintptr kLargePage = 2 * 1024 * 1024;
    const quintptr begin = (reinterpret_cast<quintptr>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const quintptr end = (reinterpret_cast<quintptr>(data) + quintptr(size)) & ~(kLargePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

}  // namespace

QString SystemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray ReadRegularFile(const QString& path, qint64 maxBytes, const QString& what) {
    auto fail = [&](const QString& reason) -> QByteArray {
        throw Error(QStringLiteral("%1 \"%2\" cannot be read: %3.").arg(what, path, reason));
    };
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return fail(SystemMessage(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return fail(SystemMessage(errno));
    if (S_ISDIR(info.st_mode)) return fail(SystemMessage(EISDIR));
    if (!S_ISREG(info.st_mode)) return fail(QStringLiteral("it is not a regular file"));
    const QString tooLarge =
        QStringLiteral("it is larger than %1 MB").arg(maxBytes / (1024 * 1024));
    if (info.st_size > maxBytes) return fail(tooLarge);

    // One read straight into one buffer (a buffered read of a huge file copies it twice),
    // then whatever the file grew by since its size was taken, up to the limit.
    QByteArray bytes(static_cast<qsizetype>(info.st_size) + 1, Qt::Uninitialized);
    AdviseLargePages(bytes.data(), bytes.size());
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes) return fail(tooLarge);
            bytes.resize(std::min<qsizetype>(got * 2 + 4096, maxBytes + 1));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(SystemMessage(errno));
        if (n == 0) break;
        got += n;
    }
    if (got > maxBytes) return fail(tooLarge);
    bytes.truncate(got);
    return bytes;
}

}  // namespace velloran::descriptions
