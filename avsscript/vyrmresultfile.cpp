// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmresultfile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kNameMax = 255; // bytes in one name, Linux and macOS alike
constexpr int kMaxLinks = 40; // as the kernel's own limit (ELOOP)
const QByteArray kTempSuffix = QByteArrayLiteral(".XXXXXX");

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

// target + ".XXXXXX", its last name shortened (on a UTF-8 boundary) where
// the suffix would take it past the limit.
QByteArray tempTemplate(const QByteArray &target)
{
    const int start = target.lastIndexOf('/') + 1;
    int end = target.size();
    while (end - start + kTempSuffix.size() > kNameMax) {
        --end;
        while (end > start && (uchar(target.at(end)) & 0xc0) == 0x80)
            --end;
    }
    return target.left(end) + kTempSuffix;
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

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
} // namespace

VyrmResultFile::VyrmResultFile(QFile &output) : file(output) {}

VyrmResultFile::~VyrmResultFile()
{
    discard();
}

int VyrmResultFile::createBeside(const QByteArray &target, mode_t mode, QByteArray *temp)
{
    *temp = tempTemplate(target);
    const int descriptor = ::mkostemp(temp->data(), O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    // mkostemp makes the file private.
    if (::fchmod(descriptor, mode) != 0) {
        const int saved = errno;
        ::close(descriptor);
        ::unlink(temp->constData());
        errno = saved;
        return -1;
    }
    return descriptor;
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
    mode_t mode = newFileMode();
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
        mode = info.st_mode & 07777;
    }
    const int descriptor = createBeside(resolved, mode, &temp);
    if (descriptor < 0) {
        const int why = errno;
        temp.clear();
        return exists && (why == EACCES || why == EPERM) && openDirect(name);
    }
    if (exists && (info.st_uid != ::geteuid() || info.st_gid != ::getegid())) {
        // Only where this user may give them; the mode is set again, as a
        // change of owner may clear some of its bits.
        if (::fchown(descriptor, info.st_uid, info.st_gid) == 0)
            ::fchmod(descriptor, mode);
    }
    target = resolved;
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
    if (!syncAndClose(descriptor) || !written) {
        ::unlink(from.constData());
        return false;
    }
    return renameOver(from, target);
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
    return false;
}
