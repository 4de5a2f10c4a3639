// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "logfolder.h"

#include "vyrmownfile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A folder of this user's that no one else can write to.
bool privateFolder(const QString &path)
{
    struct stat info;
    return VyrmOwnFile::isOwnFolder(path) &&
           ::lstat(QFile::encodeName(path).constData(), &info) == 0 &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The same, made 0700 when it is missing.
bool madePrivateFolder(const QString &path)
{
    ::mkdir(QFile::encodeName(path).constData(), 0700);
    return privateFolder(path);
}
} // namespace

QString userLogFolder()
{
    // Not through QStandardPaths::RuntimeLocation, which warns on stderr
    // when the variable is not set and then makes a folder in /tmp.
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (QDir::isAbsolutePath(runtime) && privateFolder(runtime)) {
        const QString folder = runtime + QLatin1String("/vyrmavs");
        if (madePrivateFolder(folder))
            return folder;
    }
    // Empty, or a folder that cannot be made, without a writable home.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (QDir::isAbsolutePath(cache)) {
        ::mkdir(QFile::encodeName(cache).constData(), 0700);
        const QString folder = cache + QLatin1String("/vyrmavs");
        if (madePrivateFolder(folder))
            return folder;
    }
    const QString shared = QDir::tempPath() + QStringLiteral("/vyrmavs-%1").arg(::geteuid());
    if (madePrivateFolder(shared))
        return shared;
    // Another user holds the name: a fresh folder of this run's own, which
    // the message of a failed job names.
    QByteArray fresh = QFile::encodeName(shared) + "-XXXXXX";
    if (::mkdtemp(fresh.data()))
        return QFile::decodeName(fresh);
    // The temporary folder is not writable: the log cannot be created
    // there, which is reported before the job.
    return shared;
}
