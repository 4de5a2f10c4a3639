// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmindexcommandline.h"

#include "command.h"
#include "vyrmasffmsindex.h"
#include "vyrmasffmsindex_p.h"

#include <QFileInfo>

// Adds the index folder to the common options and, once parse() returns Run, fills files and dir
// for the command. A bad folder ends as bad usage, a missing tool as a failed job.
VyrmIndexCommandLine::VyrmIndexCommandLine(const char *name, const char *helpLines)
    : VyrmCommandLine(name, helpLines, "media file", true), indexDir(indexDirOption())
{
    parser.addOption(indexDir);
}

int VyrmIndexCommandLine::parseFiles(const QStringList &args)
{
    const int code = parse(args);
    if (code != Run)
        return code;
    files = positionalArguments();
    dir = parser.value(indexDir);
    // checkValues() has already refused an empty value, so empty here means not given.
    if (dir.isEmpty())
        return usageError(QStringLiteral("--index-dir DIR is required"));
    if (!QFileInfo(dir).isDir())
        return usageError(QLatin1String("--index-dir is not a folder: ") + dir);
    // Comes after parse(), which hands --makeidx to the library.
    if (!QFileInfo::exists(indexToolPath()))
        return failure(QLatin1String("the indexing tool is missing: ") + indexToolPath());
    return Run;
}

int VyrmIndexCommandLine::failure(const QString &message) const
{
    return error(message, Command::JobFailed);
}
