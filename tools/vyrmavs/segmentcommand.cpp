// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "command.h"
#include "vyrmavsscriptgenerator_p.h"
#include "vyrmitemcommandline.h"

namespace {
// Writes the script of one project item with X ms cut from its start and Y ms from its end. The
// registration object at the end ties the command's name to runSegment, which adds its two options
// to the shared item command line, reads the values, tests the stretch and only then calls the
// generator. Bad options and an impossible stretch end as BadUsage; a generator that fails ends as
// a failed job.
const char kHelp[] =
    "usage: vyrmavs segment PROJECT --item N [--head-ms X] [--tail-ms Y] -o OUT.avs\n"
    "                       [--type KIND] [--index-dir DIR]\n"
    "\n"
    "Writes the AviSynth script of a stretch of one item in the project's output\n"
    "format, without the item's effects: its used part (\"ss\", \"t\") less X ms at\n"
    "the start and Y ms at the end, with the output's watermark and trailers.\n"
    "X and Y must not be negative and must leave at least one frame.\n"
    "\n"
    "  --item N              the item, counted from 0\n"
    "  --head-ms X           milliseconds left out at the start (default 0)\n"
    "  --tail-ms Y           milliseconds left out at the end (default 0)\n" VYRM_HELP_OUTPUT
        VYRM_HELP_TYPE VYRM_HELP_INDEX_DIR "\n" VYRM_HELP_EXIT_CODES "\n"
    "example:\n"
    "  vyrmavs segment examples/timeline.json --item 0 --head-ms 500 --tail-ms 1000 \\\n"
    "      -o /tmp/segment.avs\n";

int runSegment(const QStringList &args)
{
    VyrmItemCommandLine cli("segment", kHelp, true);
    // The value name is what makes the parser expect a value; an option built without one is a
    // plain flag. Both options must be added before prepare() gets the arguments, or they would be
    // unknown there.
    const QCommandLineOption headMs(QStringLiteral("head-ms"), QString(), QStringLiteral("X"));
    const QCommandLineOption tailMs(QStringLiteral("tail-ms"), QString(), QStringLiteral("Y"));
    cli.parser.addOption(headMs);
    cli.parser.addOption(tailMs);
    int exitCode = Command::Ok;
    if (!cli.prepare(args, &exitCode))
        return exitCode;
    VyrmAVSScriptGenerator::GEN_TYPE type = VyrmAVSScriptGenerator::GEN_FULL;
    double head = 0;
    double tail = 0;
    // The chain stops at the first reader that returns false, so a bad --head-ms ends the command
    // before --tail-ms is read.
    if (!cli.genType(&type) || !cli.milliseconds(headMs, &head) || !cli.milliseconds(tailMs, &tail))
        return Command::BadUsage;

    // A stretch that is not there is the caller's mistake, not the job's.
    if (!VyrmAVSScriptGeneratorPrivate::segmentFrames(cli.mediaItem(), head, tail,
                                                      cli.project.output())
             .valid)
        return cli.error(QStringLiteral("--head-ms/--tail-ms: the stretch is empty, inverted or "
                                        "outside the item's used part at the output's frame rate"),
                         Command::BadUsage);

    // The generator is given the address of a parser reached through cli, so cli has to outlive
    // it. It does: locals are destroyed in reverse order, the generator first.
    VyrmAVSScriptGenerator generator(&cli.project.transParser());
    // Head, tail and output are the same values that segmentFrames() accepted above. Changing them
    // in between would let a stretch through that was not checked.
    if (!generator.generateScript(cli.mediaItem(), head, tail, cli.project.output(), type,
                                  cli.outputPath(), cli.indexDirectory()))
        return cli.jobFailed();
    return Command::Ok;
}

// Its constructor copies the entry into the command registry during static initialisation, so
// main() can find it by name without a list of commands to maintain.
const Command::Registration registration({"segment",
                                          "write the script of a trimmed stretch of one item",
                                          false, runSegment});
} // namespace
