/*
 * Gives a test a fixed-size tmpfs mounted over its own temporary folder, where writes fail for
 * real. fill() and makeReadOnly() cause the failures, and WriteTroubles() pairs each cause with
 * the error words to expect.
 */
#include "ScratchFileSystem.h"

#include <sys/mount.h>
#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>

namespace velloran::testing {

namespace {

const QString kFiller = QStringLiteral(".filler");

}  // namespace

ScratchFileSystem::ScratchFileSystem(int kilobytes) : m_kilobytes(kilobytes) {
    if (!m_dir.isValid()) {
        m_unavailable = QStringLiteral("no temporary folder");
        return;
    }
    // ScratchFileSystem(64), for example, gives size=64k.
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        m_unavailable = QStringLiteral("cannot mount a tmpfs (needs root): %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

ScratchFileSystem::~ScratchFileSystem() {
    // MNT_DETACH unmounts even while files on it are still open.
    if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool ScratchFileSystem::fill(int leaveKilobytes) {
    QFile filler(m_dir.filePath(kFiller));
    // The file is opened unbuffered, so each write reaches the file system and a short write shows
    // the space is gone.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    // The last partial block, byte by byte.
    while (filler.write("f", 1) == 1) {
    }
    // Shrinking the filler frees the kept space: fill(24) frees 24*1024 = 24576 bytes, the fits
    // value the table pairs with it.
    return leaveKilobytes == 0 || filler.resize(filler.size() - leaveKilobytes * 1024);
}

bool ScratchFileSystem::makeReadOnly() {
    // The remount keeps the same size option and adds MS_RDONLY.
    const QByteArray options = "size=" + QByteArray::number(m_kilobytes) + "k";
    return ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                   MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, options.constData()) == 0;
}

QStringList ScratchFileSystem::files() const {
    // Hidden is needed to list the dot-named filler, which is then removed.
    QStringList names = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    names.removeAll(kFiller);
    return names;
}

const std::vector<WriteTrouble>& WriteTroubles() {
    // The table is built once, on the first call.
    static const std::vector<WriteTrouble> kTroubles = {
        {"full file system",
         [](ScratchFileSystem& fs) { return fs.fill(); },
         {"No space left on device"}},
        {"file system that fills during the write",
         [](ScratchFileSystem& fs) { return fs.fill(24); },
         {"No space left on device"},
         24 * 1024},
        {"read-only folder",
         [](ScratchFileSystem& fs) { return fs.makeReadOnly(); },
         {"Read-only file system", "is not writable"}},
    };
    return kTroubles;
}

}  // namespace velloran::testing
