#pragma once

#include <QString>
#include <chrono>

namespace velloran::session {

// How long a run waits for another run to finish writing the same folder.
constexpr std::chrono::seconds kFolderLockWait{10};

// FolderLock holds an exclusive lock on a folder for its lifetime, so that runs writing the
// same folder follow one another and never leave a set of files mixed from two runs. The
// lock is the system's lock on the folder itself (it ends with the process); no file is made.
// A folder still locked after wait throws Error naming the folder and the wait.
class FolderLock {
public:
    explicit FolderLock(const QString& folder, std::chrono::milliseconds wait = kFolderLockWait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};

}  // namespace velloran::session
