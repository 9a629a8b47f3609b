/*
 * Opens the folder itself and takes an exclusive flock on it, polling every 50 ms until the wait
 * runs out; the destructor's close of that descriptor releases the lock.
 */
#include "session/FolderLock.h"

#include "common/Error.h"
#include "descriptions/RegularFile.h"

#include <QFile>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velloran::session {

FolderLock::FolderLock(const QString& folder, std::chrono::milliseconds wait) {
    // O_DIRECTORY makes a path that is not a folder fail here; O_CLOEXEC keeps the descriptor out
    // of programs this process executes.
    m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        throw Error(QStringLiteral("Cannot use folder \"%1\". %2.")
                        .arg(folder, descriptions::SystemMessage(errno)));
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // LOCK_NB returns at once, so the loop does the waiting and can give up at until.
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return;
        const int error = errno;
        if (error == EINTR) continue;
        // A file system without locks (some network ones) cannot tell runs apart: go on as
        // before rather than refuse every run.
        if (error == ENOLCK || error == EOPNOTSUPP) return;
        // A constructor that throws gets no destructor run, so the descriptor is closed here.
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) {
            ::close(m_fd);
            m_fd = -1;
            // Truncated to whole seconds: a 500 ms wait gives 0 and the message names no time.
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
            const QString after =
                seconds > 0 ? QStringLiteral(", still after %1 s").arg(seconds) : QString();
            throw Error(error == EWOULDBLOCK
                            ? QStringLiteral("Folder \"%1\" is being written by another run%2. "
                                             "Try again when it has ended.")
                                  .arg(folder, after)
                            : QStringLiteral("Cannot lock folder \"%1\". %2.")
                                  .arg(folder, descriptions::SystemMessage(error)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

FolderLock::~FolderLock() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace velloran::session
