// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "assscriptfiles_p.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Keeps a rewrite from emptying the file it is reading: paths are compared by file identity,
// device and inode on Unix and canonical path elsewhere, and the output is opened last. A path
// that cannot be resolved matches nothing.
bool isSameFile(const QString &a, const QString &b)
{
#ifdef Q_OS_UNIX
    struct stat sa;
    struct stat sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#else
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca.compare(QFileInfo(b).canonicalFilePath(), Qt::CaseInsensitive) == 0;
#endif
}

AssScriptOpen openScriptFiles(const QString &sourcePath, const QString &outputPath, QFile &source,
                              VyrmResultFile &output)
{
    if (!QFileInfo::exists(sourcePath))
        return AssScriptOpen::SourceMissing;
    // The text comparison also refuses a.ass as the copy of A.ass where the file system tells the
    // two apart.
    if (outputPath.compare(sourcePath, Qt::CaseInsensitive) == 0 ||
        isSameFile(sourcePath, outputPath))
        return AssScriptOpen::IsSource;
    source.setFileName(sourcePath);
    // isFile() is asked first because opening a pipe for reading can block.
    if (!QFileInfo(sourcePath).isFile() || !source.open(QIODevice::ReadOnly))
        return AssScriptOpen::SourceUnreadable;
    if (!output.open(outputPath))
        return AssScriptOpen::OutputNotOpened;
    return AssScriptOpen::Opened;
}
