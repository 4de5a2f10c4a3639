// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "command.h"
#include "vyrmprojectfile.h"
#include "vyrmscriptcommandline.h"

namespace {
// Registers the timeline command and runs it. The command line is parsed and its output and type
// checked first, then the project is loaded and compared with the output path, and the generator
// is called last, so a usage or project error ends the command before any script is generated.
const char kHelp[] =
    "usage: vyrmavs timeline PROJECT -o OUT.avs [--type KIND] [--index-dir DIR]\n"
    "\n"
    "Writes the AviSynth script of the project's timeline: its items joined by\n"
    "their joints, then the whole-timeline effects (the project's \"final\").\n"
    "\n" VYRM_HELP_OUTPUT VYRM_HELP_TYPE VYRM_HELP_INDEX_DIR "\n"
    "File names in the project are used as written: relative ones are relative to\n"
    "the folder the command and the script run in.\n" VYRM_HELP_EXIT_CODES "\n"
    "example:\n"
    "  vyrmavs timeline examples/timeline.json -o /tmp/timeline.avs --type plain\n";

int runTimeline(const QStringList &args)
{
    VyrmScriptCommandLine cli("timeline", kHelp);
    const int code = cli.parse(args);
    // Run is -1, no exit code: an answered --help comes back as Ok and ends here without loading a
    // project.
    if (code != VyrmCommandLine::Run)
        return code;
    if (!cli.requireOutput())
        return Command::BadUsage;
    VyrmAVSScriptGenerator::GEN_TYPE type = VyrmAVSScriptGenerator::GEN_FULL;
    if (!cli.genType(&type))
        return Command::BadUsage;

    VyrmProjectFile project;
    if (!project.load(cli.positional()))
        return cli.error(project.errorString(), Command::BadUsage);
    // Needs the loaded project, since the output is also compared with the file names found in it.
    if (!cli.outputIsNoInput(project))
        return Command::BadUsage;

    // The generator gets a pointer into project, which is declared earlier and so is destroyed
    // after it.
    VyrmAVSScriptGenerator generator(&project.transParser());
    if (!generator.generateScript(project.items(), project.joints(), project.finalModel(),
                                  project.output(), type, cli.outputPath(), cli.indexDirectory()))
        return cli.jobFailed();
    return Command::Ok;
}

// Watermarks are rendered as pictures, which need the GUI application.
const Command::Registration registration({"timeline",
                                          "write the AviSynth script of a project's timeline", true,
                                          runTimeline});
} // namespace
