// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the command-line tool; not installed.

#include "vyrmavsscriptgenerator.h"
#include "vyrmcommandline.h"

class VyrmProjectFile;

// Help lines of the script commands' shared options and exit codes, so each
// command's --help says the same of them.
#define VYRM_HELP_OUTPUT "  -o, --output OUT.avs  the script to write (replaced when it exists)\n"
#define VYRM_HELP_TYPE                                                                             \
    "  --type KIND           full (default), transition, transition-plain, plain\n"                \
    "                        or item-effects\n"
#define VYRM_HELP_INDEX_DIR                                                                        \
    "  --index-dir DIR       folder of the index files, as given to vyrmavs index;\n"              \
    "                        must exist (watermark pictures go into its avs_temp/);\n"             \
    "                        default: the temporary folder (--cache-dir and --dir\n"               \
    "                        are older names of it)\n"
#define VYRM_HELP_EXIT_CODES                                                                       \
    "exit codes: 0 written, 1 the generator reported a failure (see the log),\n"                   \
    "            2 bad usage or project file\n"

// What the script commands share: their options, the kind of script, the
// project file and the report of a failed job.
class VyrmScriptCommandLine : public VyrmCommandLine
{
public:
    // withType: whether --type belongs to the command.
    VyrmScriptCommandLine(const char *name, const char *helpLines, bool withType = true);

    const QCommandLineOption output;
    const QCommandLineOption type;
    const QCommandLineOption indexDir;

    QString outputPath() const { return parser.value(output); }
    QString indexDirectory() const { return parser.value(indexDir); }
    // -o with a script name; on false its absence has been reported.
    bool requireOutput() const;

    // The job ran and failed: says so, naming the script and the diagnostic log.
    int jobFailed() const;

    // False, with a usage error printed, when -o names the project file or
    // a file the project names (a media file the script reads): writing the
    // script would destroy its own input.
    bool outputIsNoInput(const VyrmProjectFile &project) const;

    // The --type value; on false the bad value has been reported.
    bool genType(VyrmAVSScriptGenerator::GEN_TYPE *out) const;
};
