// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmownfile.h"

#include "vyrmresultfile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr mode_t kFileMode = 0666; // the umask applies, as for any file we write

int openNoFollow(const QString &path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kFileMode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Keeps fd when it is a regular file (with one name when single is set) and
// makes its reads and writes block again; closes it otherwise.
bool keepRegular(int fd, bool single)
{
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (single && info.st_nlink != 1)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    return true;
}

bool adopt(QFile &file, int fd, QIODevice::OpenMode mode)
{
    if (file.open(fd, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

bool writeAll(int fd, const QByteArray &content)
{
    const char *p = content.constData();
    qint64 left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Nothing, a regular file or a link at path: what replace() may rename over.
bool replaceable(const QByteArray &name)
{
    struct stat info;
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
}
} // namespace

namespace VyrmOwnFile {

bool openForReading(QFile &file, const QString &path)
{
    const int fd = openNoFollow(path, O_RDONLY);
    return fd >= 0 && keepRegular(fd, false) && adopt(file, fd, QIODevice::ReadOnly);
}

bool openForAppending(QFile &file, const QString &path)
{
    const int fd = openNoFollow(path, O_WRONLY | O_APPEND | O_CREAT);
    return fd >= 0 && keepRegular(fd, true) &&
           adopt(file, fd, QIODevice::WriteOnly | QIODevice::Append);
}

bool openNew(QFile &file, const QString &path)
{
    const int fd = openNoFollow(path, O_WRONLY | O_CREAT | O_EXCL);
    return fd >= 0 && keepRegular(fd, true) && adopt(file, fd, QIODevice::WriteOnly);
}

bool isOwnFolder(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid();
}

bool createNew(const QString &path, const QByteArray &content)
{
    // O_EXCL never follows a link, also not a dangling one.
    const int fd = openNoFollow(path, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, content);
    if (::close(fd) == 0 && written)
        return true;
    // A full disk: no cut-off file under the name.
    ::unlink(QFile::encodeName(path).constData());
    return false;
}

bool replace(const QString &path, const QByteArray &content)
{
    const QByteArray name = QFile::encodeName(path);
    if (!replaceable(name))
        return false;
    QByteArray temp;
    const int fd = VyrmResultFile::createBeside(name, &temp);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, content);
    // Checked again just before: a FIFO or a folder put there meanwhile stays.
    if (!VyrmResultFile::syncAndClose(fd) || !written || !replaceable(name)) {
        ::unlink(temp.constData());
        return false;
    }
    return VyrmResultFile::renameOver(temp, name);
}

bool moveAside(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (!replaceable(target) || ::rename(source.constData(), target.constData()) != 0)
        return false;
    return createNew(from, QByteArray());
}

} // namespace VyrmOwnFile
