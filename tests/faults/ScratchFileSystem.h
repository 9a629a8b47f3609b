#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <vector>

namespace velloran::testing {

// ScratchFileSystem is a small tmpfs of the test's own, mounted on a temporary folder, where
// writes really fail: it can be filled up (ENOSPC) or remounted read-only (EROFS, which holds
// for root too). Mounting needs root; unavailable() says why it cannot be had.
class ScratchFileSystem {
public:
    explicit ScratchFileSystem(int kilobytes = 256);
    ~ScratchFileSystem();
    ScratchFileSystem(const ScratchFileSystem&) = delete;
    ScratchFileSystem& operator=(const ScratchFileSystem&) = delete;

    QString unavailable() const { return m_unavailable; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Takes every free block but the given kilobytes with a filler file, so that the next
    // write (or the next write larger than those) finds no space.
    bool fill(int leaveKilobytes = 0);
    bool makeReadOnly();
    // The files in the folder, filler excluded, sorted by name.
    QStringList files() const;

private:
    QTemporaryDir m_dir;
    int m_kilobytes;
    bool m_mounted = false;
    QString m_unavailable;
};

// WriteTrouble is one way of making writes fail on a scratch file system, with the words
// of the system's reason (any one of them) that the error must carry.
struct WriteTrouble {
    const char* name;
    std::function<bool(ScratchFileSystem&)> cause;
    QStringList reasons;
    qsizetype fits = 0;  // bytes a file may still take before writes fail
};

// The full file system and the read-only folder.
const std::vector<WriteTrouble>& WriteTroubles();

}  // namespace velloran::testing
