// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmscriptcommandline.h"

#include "command.h"
#include "vyrmprojectfile.h"

#include <QFileInfo>

namespace {
// Holds what the script commands do around a generator call: a table maps --type words to
// generator types, the output path is checked before the job, and a failed job is reported after
// it. The paths and the type are read from the parser on each call, so these methods give the
// user's values only after parse().
struct TypeName
{
    const char *name;
    VyrmAVSScriptGenerator::GEN_TYPE type;
};
// The same words are spelled out in genType()'s error and in VYRM_HELP_TYPE; a new kind has to be
// added in all three places.
const TypeName kTypes[] = {
    {"full", VyrmAVSScriptGenerator::GEN_FULL},
    {"transition", VyrmAVSScriptGenerator::GEN_TRANSITION},
    {"transition-plain", VyrmAVSScriptGenerator::GEN_TRANSITION_PLAIN},
    {"plain", VyrmAVSScriptGenerator::GEN_PLAIN},
    {"item-effects", VyrmAVSScriptGenerator::GEN_ITEM_EFFECTS},
};
} // namespace

VyrmScriptCommandLine::VyrmScriptCommandLine(const char *name, const char *helpLines, bool withType)
    : VyrmCommandLine(name, helpLines, "project file"),
      output({QStringLiteral("o"), QStringLiteral("output")}, QString(), QStringLiteral("OUT")),
      type(QStringLiteral("type"), QString(), QStringLiteral("KIND"), QStringLiteral("full")),
      indexDir(indexDirOption())
{
    parser.addOption(output);
    // Without this the parser does not know --type, so genType() is only for commands built with
    // withType.
    if (withType)
        parser.addOption(type);
    parser.addOption(indexDir);
}

bool VyrmScriptCommandLine::requireOutput() const
{
    if (outputPath().isEmpty()) {
        usageError(QStringLiteral("-o OUT.avs is required"));
        return false;
    }
    // A path that does not exist yet is no folder and passes, so a new script can be written.
    if (QFileInfo(outputPath()).isDir()) {
        error(QLatin1String("-o ") + outputPath() + QLatin1String(": is a folder, not a script"),
              Command::BadUsage);
        return false;
    }
    return true;
}

bool VyrmScriptCommandLine::outputIsNoInput(const VyrmProjectFile &project) const
{
    const QString out = outputPath();
    if (isSameFile(out, positional())) {
        error(QLatin1String("-o ") + out + QLatin1String(": that is the project file"),
              Command::BadUsage);
        return false;
    }
    for (const QString &name : project.texts()) {
        // An empty text names no file; the first match ends the search and is the one reported.
        if (!name.isEmpty() && isSameFile(out, name)) {
            error(QLatin1String("-o ") + out +
                      QLatin1String(": that is a file the project names (") + name +
                      QLatin1Char(')'),
                  Command::BadUsage);
            return false;
        }
    }
    return true;
}

int VyrmScriptCommandLine::jobFailed() const
{
    // libraryFailure() reads the last failure on this thread, so call this straight after the
    // failed job, before another library call.
    return error(outputPath() + QLatin1String(": ") + libraryFailure() +
                     QLatin1String("; see the log ") + logFilePath(),
                 Command::JobFailed);
}

bool VyrmScriptCommandLine::genType(VyrmAVSScriptGenerator::GEN_TYPE *out) const
{
    // Not given, value() returns the option's default, "full". The match is exact: "Plain" is
    // refused, and *out is then left unchanged.
    const QString value = parser.value(type);
    for (const TypeName &t : kTypes) {
        if (value == QLatin1String(t.name)) {
            *out = t.type;
            return true;
        }
    }
    error(QLatin1String("--type ") + value +
              QLatin1String(": expected full, transition, transition-plain, plain or item-effects"),
          Command::BadUsage);
    return false;
}
