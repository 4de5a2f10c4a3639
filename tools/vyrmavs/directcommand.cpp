// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "command.h"
#include "vyrmitemcommandline.h"

namespace {
// Implements the direct subcommand, which opens one item as it is: runDirect prepares the command
// line, then calls the script generator with the item, output path and index directory but no
// effect model.
const char kHelp[] =
    "usage: vyrmavs direct PROJECT --item N -o OUT.avs [--index-dir DIR]\n"
    "\n"
    "Writes an AviSynth script that opens one item of the project as it is:\n"
    "no output format, no trim, no effects except an added audio track of the\n"
    "item's own effects. The script ends with \"return clip\".\n"
    "\n"
    "  --item N              the item, counted from 0\n" VYRM_HELP_OUTPUT VYRM_HELP_INDEX_DIR
    "\n" VYRM_HELP_EXIT_CODES "\n"
    "example:\n"
    "  vyrmavs direct examples/timeline.json --item 0 -o /tmp/direct.avs\n";

int runDirect(const QStringList &args)
{
    VyrmItemCommandLine cli("direct", kHelp, false);
    int exitCode = Command::Ok;
    if (!cli.prepare(args, &exitCode))
        return exitCode;
    // Built only after prepare has succeeded, and destroyed before cli, whose project parser it
    // points to.
    VyrmAVSScriptGenerator generator(&cli.project.transParser());
    if (!generator.generateScript(cli.mediaItem(), cli.outputPath(), cli.indexDirectory()))
        return cli.jobFailed();
    return Command::Ok;
}

// Constructing this static object registers the command; the false is needsGui, so it runs without
// a GUI.
const Command::Registration registration({"direct", "write the script that opens one item as it is",
                                          false, runDirect});
} // namespace
