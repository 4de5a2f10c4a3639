// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmindexcommandline.h"

#include "command.h"
#include "vyrmasffmsindex.h"
#include "vyrmasffmsindex_p.h"
#include "vyrmcommandline.h"

#include <QFileInfo>

#include <cstdio>

namespace {
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}
} // namespace

VyrmIndexCommandLine::VyrmIndexCommandLine(const char *name, const char *help)
    : prefix(QLatin1String("vyrmavs ") + QLatin1String(name) + QLatin1String(": ")), helpText(help)
{
}

int VyrmIndexCommandLine::parse(const QStringList &args, const QStringList &valueOptions,
                                const OptionHandler &handler)
{
    bool haveDir = false;
    bool optionsEnded = false;
    QStringList seen;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (optionsEnded || (!a.startsWith(QLatin1String("--")) && a != QLatin1String("-h"))) {
            // No file has it; it would be reported as "5 DIR/.ffindex".
            if (a.isEmpty())
                return usageError("an empty FILE name", QString());
            files.append(a);
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            VyrmCommandLine::printText(stdout, QString::fromUtf8(helpText));
            return Command::Ok;
        }
        const bool isDir = a == QLatin1String("--dir");
        if (!isDir && !valueOptions.contains(a))
            return usageError("unknown option ", quoted(a));
        if (i + 1 >= args.size())
            return usageError("missing value after ", quoted(a));
        // A second value would quietly replace the first.
        if (seen.contains(a))
            return usageError("given twice: ", quoted(a));
        seen.append(a);
        const QString value = args.at(++i);
        if (isDir) {
            dir = value;
            haveDir = true;
        } else if (handler) {
            const int code = handler(a, value);
            if (code != Run)
                return code;
        }
    }
    if (files.isEmpty())
        return usageError("no FILE given", QString());
    if (!haveDir)
        return usageError("--dir DIR is required", QString());
    if (!QFileInfo(dir).isDir())
        return usageError("--dir is not a directory: ", dir);
    if (!QFileInfo::exists(indexToolPath()))
        return failure(QLatin1String("the indexing tool is missing: ") + indexToolPath());
    return Run;
}

int VyrmIndexCommandLine::usageError(const char *message, const QString &argument) const
{
    VyrmCommandLine::printLine(stderr, prefix + QLatin1String(message) + argument +
                                           QLatin1String(" (see --help)"));
    return Command::BadUsage;
}

int VyrmIndexCommandLine::failure(const QString &message) const
{
    VyrmCommandLine::printLine(stderr, prefix + message);
    return Command::JobFailed;
}
