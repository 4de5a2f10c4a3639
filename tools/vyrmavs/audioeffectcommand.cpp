// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "command.h"
#include "vyrmitemcommandline.h"

namespace {
// Implements the audio-effect subcommand: the static registration at the end ties the name to
// runAudioEffect, which has the command line object prepare the arguments, then hands one item and
// that item's own effect model to the script generator.
const char kHelp[] =
    "usage: vyrmavs audio-effect PROJECT --item N -o OUT.avs [--index-dir DIR]\n"
    "\n"
    "Writes an AviSynth script that passes one audio item of the project through\n"
    "the audio effect of its own effects (\"audioEffect\" in the item's \"effects\"):\n"
    "Audio_Normalize, Audio_Speed, Audio_Fade_Inout, Audio_BandPass, Audio_Echo,\n"
    "Audio_Flanger or Audio_Chorus.\n"
    "\n"
    "  --item N              the item, counted from 0\n" VYRM_HELP_OUTPUT VYRM_HELP_INDEX_DIR "\n"
    "exit codes: 0 written, 1 the generator reported a failure (for example an item\n"
    "            without effects or audio effect; see the log), 2 bad usage or\n"
    "            project file\n"
    "\n"
    "example:\n"
    "  vyrmavs audio-effect examples/timeline.json --item 2 -o /tmp/echo.avs\n";

int runAudioEffect(const QStringList &args)
{
    VyrmItemCommandLine cli("audio-effect", kHelp, false);
    int exitCode = Command::Ok;
    // A false return ends the command with whatever exitCode holds by then; it starts as Ok, so a
    // stop that leaves it alone exits with 0.
    if (!cli.prepare(args, &exitCode))
        return exitCode;
    MediaInfo &item = cli.mediaItem();
    // The generator takes a pointer into cli.project, so cli must be declared first and outlive
    // it.
    VyrmAVSScriptGenerator generator(&cli.project.transParser());
    if (!generator.generateScript(item, item.effectModel, cli.outputPath(), cli.indexDirectory()))
        return cli.jobFailed();
    return Command::Ok;
}

const Command::Registration
    registration({"audio-effect", "write the script of one audio item through its audio effect",
                  false, runAudioEffect});
} // namespace
