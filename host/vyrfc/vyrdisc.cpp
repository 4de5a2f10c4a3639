// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrdisc.h"

#include <QFile>
#include <QStorageInfo>

#ifdef Q_OS_LINUX
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace {
Vyr::DiscResolver &resolver()
{
    static Vyr::DiscResolver r;
    return r;
}
} // namespace

bool Vyr::isInDisc(const QString &path, QString &disc)
{
    if (resolver())
        return resolver()(path, disc);
#ifdef Q_OS_LINUX
    // The index queue asks for every running file at every start decision;
    // one statfs settles the usual answer (no disc) without parsing the
    // mount table as QStorageInfo does.
    struct statfs fs;
    if (::statfs(QFile::encodeName(path).constData(), &fs) == 0 && fs.f_type != ISOFS_SUPER_MAGIC &&
        fs.f_type != UDF_SUPER_MAGIC)
        return false;
#endif
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return false;
    const QByteArray type = storage.fileSystemType().toLower();
    if (type != "udf" && type != "iso9660" && type != "cd9660")
        return false;
    disc = storage.rootPath();
    return true;
}

void Vyr::setDiscResolver(DiscResolver r)
{
    resolver() = std::move(r);
}
