// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmitemcommandline.h"

#include "command.h"

#include <cmath>

// Adds --item to the script options and gathers the checks made before a single-item job.
// prepare() has to return true before mediaItem() is used, because it loads the project and sets
// the index; milliseconds() reads from the same parser, so it too follows prepare().
VyrmItemCommandLine::VyrmItemCommandLine(const char *name, const char *helpLines, bool withType)
    : VyrmScriptCommandLine(name, helpLines, withType),
      item(QStringLiteral("item"), QString(), QStringLiteral("N"))
{
    parser.addOption(item);
}

bool VyrmItemCommandLine::prepare(const QStringList &args, int *exitCode)
{
    *exitCode = parse(args);
    if (*exitCode != Run)
        return false;
    *exitCode = Command::BadUsage;
    // *exitCode holds BadUsage for each refusal below and keeps it on success, so it means
    // something only when false is returned.
    if (!requireOutput())
        return false;
    if (!parser.isSet(item)) {
        usageError(QStringLiteral("--item N is required"));
        return false;
    }
    if (!project.load(positional())) {
        error(project.errorString(), Command::BadUsage);
        return false;
    }
    if (!outputIsNoInput(project))
        return false;
    QString message;
    if (!project.itemIndex(parser.value(item), &index, &message)) {
        error(message, Command::BadUsage);
        return false;
    }
    return true;
}

bool VyrmItemCommandLine::milliseconds(const QCommandLineOption &option, double *value) const
{
    *value = 0;
    if (!parser.isSet(option))
        return true;
    const QString text = parser.value(option);
    bool ok = false;
    *value = text.toDouble(&ok);
    if (ok && std::isfinite(*value))
        return true;
    error(QLatin1String("--") + option.names().constFirst() + QLatin1Char(' ') + text +
              QLatin1String(": expected a number of milliseconds"),
          Command::BadUsage);
    return false;
}
