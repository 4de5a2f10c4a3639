#include "command.h"
#include "vyrmcommandline.h"
#include "vyrmprojectfile.h"

#include <cstdio>

namespace {
const char kHelp[] =
    "usage: vyrmavs timeline PROJECT -o OUT.avs [--type KIND] [--cache-dir DIR]\n"
    "\n"
    "Writes the AviSynth script of the project's timeline: its items joined by\n"
    "their joints, then the whole-timeline effects (the project's \"final\").\n"
    "\n"
    "  -o, --output OUT.avs  the script to write (replaced when it exists)\n"
    "  --type KIND           full (default), transition, transition-plain, plain\n"
    "                        or item-effects\n"
    "  --cache-dir DIR       folder of the index files (default: the temporary folder)\n"
    "\n"
    "Relative file names in the project are taken from the project file's folder.\n"
    "exit codes: 0 written, 1 the generator reported a failure (see the log),\n"
    "            2 bad usage or project file\n"
    "\n"
    "example:\n"
    "  vyrmavs timeline examples/timeline.json -o /tmp/timeline.avs --type plain\n";

int runTimeline(const QStringList &args)
{
    VyrmCommandLine cli("timeline");
    if (!cli.parse(args))
        return Command::BadUsage;
    if (cli.parser.isSet(cli.help)) {
        std::fputs(kHelp, stdout);
        return Command::Ok;
    }
    if (!cli.parser.isSet(cli.output) || cli.parser.value(cli.output).isEmpty())
        return cli.error(QStringLiteral("-o OUT.avs is required (see --help)"), Command::BadUsage);
    VyrmAVSScriptGenerator::GEN_TYPE type = VyrmAVSScriptGenerator::GEN_FULL;
    if (!cli.genType(&type))
        return Command::BadUsage;

    VyrmProjectFile project;
    if (!project.load(cli.positional()))
        return cli.error(project.errorString(), Command::BadUsage);

    VyrmAVSScriptGenerator generator(&project.transParser());
    if (!generator.generateScript(project.items(), project.joints(), project.finalModel(),
                                  project.output(), type, cli.parser.value(cli.output),
                                  cli.parser.value(cli.cacheDir)))
        return cli.jobFailed();
    return Command::Ok;
}

// Watermarks are rendered as pictures, which need the GUI application.
const Command::Registration registration({"timeline",
                                          "write the AviSynth script of a project's timeline", true,
                                          runTimeline});
} // namespace
