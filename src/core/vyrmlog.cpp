// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmlog.h"

#include "vyrmavsscriptutils.h"
#include "vyrmownfile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdarg>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 kRotateSize = 8192;
constexpr int kBufferSize = 1024;

thread_local VyrmFailure lastFailed = VyrmFailure::None;
thread_local LogWriteProblem unwritten;

bool folderWritable(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    return ::access(folder.constData(), W_OK | X_OK) == 0;
}

// Why the log at path, which lstat described (or not: null), takes no entry.
QString whyNotWritable(const QString &path, const struct stat *info)
{
    if (!info)
        return folderWritable(path)
                   ? QStringLiteral("cannot be created")
                   : QStringLiteral("cannot be created (its folder is not writable)");
    return info->st_uid != ::geteuid()
               ? QStringLiteral("belongs to another user and cannot be written")
               : QStringLiteral("cannot be written");
}

void noteUnwritten(const QString &path)
{
    struct stat info;
    const bool exists = ::lstat(QFile::encodeName(path).constData(), &info) == 0;
    unwritten = {path, whyNotWritable(path, exists ? &info : nullptr)};
}
} // namespace

void writeLog(const char *format, ...)
{
    char buffer[kBufferSize] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);

    const QString path = VyrmAvsScriptUtils::logFilePath();
    if (path.isEmpty())
        return;

    // The log lies in a folder that every user can write to: a link or a
    // FIFO under its name is not written through, nor blocked on.
    QFile file;
    if (!VyrmOwnFile::openForAppending(file, path)) {
        noteUnwritten(path);
        return;
    }
    const qint64 length = qint64(qstrlen(buffer));
    const bool written = file.write(buffer, length) == length && file.write("\n", 1) == 1;
    const qint64 size = file.size();
    file.close();
    if (!written || file.error() != QFileDevice::NoError)
        noteUnwritten(path);
    if (size < kRotateSize)
        return;

    QString second = path;
    second.replace(second.lastIndexOf(QLatin1Char('1')), 1, QLatin1Char('2'));
    // One rename replaces an older second file (or a link there) at once.
    VyrmOwnFile::moveAside(path, second);
}

void logFailure(VyrmFailure failure)
{
    const VyrmFailureRow &row = failureRow(failure);
    if (row.failsCall)
        lastFailed = failure;
    // UTF-8 rather than the locale's encoding: the log must read the same
    // whatever locale the host was started in.
    const QByteArray when =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")).toUtf8();
    writeLog("%s(%d): in %s : %s %08x", row.unit, row.number, row.function, when.constData(), 0u);
    writeLog("%s", "");
}

VyrmFailure lastFailure()
{
    return lastFailed;
}

void clearLastFailure()
{
    lastFailed = VyrmFailure::None;
}

void keepAsLastFailure(VyrmFailure failure)
{
    lastFailed = failure;
}

QString logFileProblem(const QString &path)
{
    if (path.isEmpty())
        return QString();
    struct stat info;
    // A missing log is made by its first entry, where its folder allows.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return folderWritable(path) ? QString() : whyNotWritable(path, nullptr);
    QFile probe;
    if (VyrmOwnFile::openForAppending(probe, path))
        return QString();
    return whyNotWritable(path, &info);
}

LogWriteProblem takeLogWriteProblem()
{
    LogWriteProblem taken = unwritten;
    unwritten = {};
    return taken;
}
