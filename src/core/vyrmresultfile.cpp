// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmresultfile.h"

#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kNameMax = 255;         // bytes in one name, Linux and macOS alike
constexpr int kMaxLinks = 40;         // as the kernel's own limit (ELOOP)
constexpr mode_t kNewFileMode = 0666; // the umask applies
constexpr int kTempSuffixSize = 7;    // ".XXXXXX", as makeidx names its own

// The file that name leads to through symbolic links (the name itself when
// it is none, also when nothing is there yet); empty on a loop or an error.
QByteArray resolveLinks(const QByteArray &name)
{
    QByteArray path = name;
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        char text[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), text, sizeof text);
        if (n < 0)
            return errno == EINVAL || errno == ENOENT ? path : QByteArray();
        if (size_t(n) >= sizeof text)
            return QByteArray();
        QByteArray next(text, int(n));
        if (!next.startsWith('/'))
            next.prepend(path.left(path.lastIndexOf('/') + 1));
        path = next;
    }
    return QByteArray();
}

// target + "." and six random letters or digits, its last name shortened
// (on a UTF-8 boundary) where they would take it past the limit.
QByteArray tempName(const QByteArray &target)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const int start = target.lastIndexOf('/') + 1;
    int end = target.size();
    while (end - start + kTempSuffixSize > kNameMax) {
        --end;
        while (end > start && (uchar(target.at(end)) & 0xc0) == 0x80)
            --end;
    }
    QByteArray name = target.left(end) + '.';
    for (int i = 1; i < kTempSuffixSize; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
    return name;
}

// The file behind this process's standard output or error (/dev/stdout
// redirected to a file): a stream the caller holds open, which a rename
// would take away from under it.
bool isStandardStream(const struct stat &file)
{
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream;
        if (::fstat(fd, &stream) == 0 && stream.st_dev == file.st_dev &&
            stream.st_ino == file.st_ino)
            return true;
    }
    return false;
}
// The temporaries being written, for a signal handler: a slot is claimed
// (1), filled and then shown (2); lock-free, so safe to read in a handler.
struct PendingTemp
{
    std::atomic<int> state{0};
    char path[PATH_MAX];
};
PendingTemp pendingTemps[8];

int showPending(const QByteArray &path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int slot = 0; slot < int(std::size(pendingTemps)); ++slot) {
        int free = 0;
        if (pendingTemps[slot].state.compare_exchange_strong(free, 1)) {
            std::memcpy(pendingTemps[slot].path, path.constData(), size_t(path.size()) + 1);
            pendingTemps[slot].state.store(2);
            return slot;
        }
    }
    return -1;
}
} // namespace

void VyrmResultFile::removeTemporaries()
{
    for (PendingTemp &pending : pendingTemps) {
        if (pending.state.load() == 2)
            ::unlink(pending.path);
    }
}

VyrmResultFile::VyrmResultFile(QFile &output) : file(output) {}

VyrmResultFile::~VyrmResultFile()
{
    discard();
}

int VyrmResultFile::createBeside(const QByteArray &target, QByteArray *temp)
{
    // Not mkstemp, which makes the file private: the umask applies, as to
    // any file we write, without changing it for the host's other threads.
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = tempName(target);
        int descriptor;
        do {
            descriptor =
                ::open(temp->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        } while (descriptor < 0 && errno == EINTR);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

bool VyrmResultFile::syncAndClose(int descriptor)
{
    // On disk before the rename: after a crash the name holds the old file
    // or the whole new one.
    const bool synced = ::fsync(descriptor) == 0;
    return ::close(descriptor) == 0 && synced;
}

bool VyrmResultFile::renameOver(const QByteArray &from, const QByteArray &to)
{
    if (::rename(from.constData(), to.constData()) == 0)
        return true;
    ::unlink(from.constData());
    return false;
}

bool VyrmResultFile::open(const QString &path)
{
    discard();
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    const bool exists = ::stat(name.constData(), &info) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists && !S_ISREG(info.st_mode))
        return openDirect(name);
    const QByteArray resolved = resolveLinks(name);
    if (resolved.isEmpty())
        return false;
    if (exists) {
        struct stat real;
        // A name that leads elsewhere than its links say (a process's
        // descriptor under /proc, a file replaced meanwhile) is written as
        // it stands.
        if (::stat(resolved.constData(), &real) != 0 || real.st_dev != info.st_dev ||
            real.st_ino != info.st_ino || isStandardStream(info))
            return openDirect(name);
        // A file that opening for writing would refuse stays refused.
        const int probe = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0)
            return false;
        ::close(probe);
    }
    const int descriptor = createBeside(resolved, &temp);
    if (descriptor < 0) {
        const int why = errno;
        temp.clear();
        return exists && (why == EACCES || why == EPERM) && openDirect(name);
    }
    if (exists) {
        // The owner only where this user may give it (refused, the file is
        // this user's, as any file the user writes anew); the mode after
        // it, as a change of owner may clear some of its bits.
        if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
            [[maybe_unused]] const int given = ::fchown(descriptor, info.st_uid, info.st_gid);
        }
        if (::fchmod(descriptor, info.st_mode & 07777) != 0) {
            ::close(descriptor);
            ::unlink(temp.constData());
            temp.clear();
            return false;
        }
    }
    target = resolved;
    pendingSlot = showPending(temp);
    return adopt(descriptor);
}

bool VyrmResultFile::commit()
{
    bool written = fd >= 0 && (!file.isOpen() || file.flush());
    written = written && file.error() == QFileDevice::NoError;
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    if (fd < 0)
        return false;
    const int descriptor = fd;
    fd = -1;
    if (temp.isEmpty())
        return ::close(descriptor) == 0 && written;
    const QByteArray from = temp;
    temp.clear();
    bool done = syncAndClose(descriptor) && written;
    if (!done)
        ::unlink(from.constData());
    done = done && renameOver(from, target);
    forgetPending();
    return done;
}

void VyrmResultFile::discard()
{
    file.close();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!temp.isEmpty())
        ::unlink(temp.constData());
    temp.clear();
    forgetPending();
}

void VyrmResultFile::forgetPending()
{
    // After the rename or the removal: a handler between the two finds no
    // file under the temporary name.
    if (pendingSlot >= 0)
        pendingTemps[pendingSlot].state.store(0);
    pendingSlot = -1;
}

bool VyrmResultFile::openDirect(const QByteArray &name)
{
    int descriptor;
    do {
        descriptor = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor >= 0 && adopt(descriptor);
}

bool VyrmResultFile::adopt(int descriptor)
{
    if (file.open(descriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        fd = descriptor;
        return true;
    }
    ::close(descriptor);
    if (!temp.isEmpty())
        ::unlink(temp.constData());
    temp.clear();
    forgetPending();
    return false;
}
