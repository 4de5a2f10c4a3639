// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Joints between neighbouring items: cuts and transitions.
#include "vyrmavsscriptgenerator_p.h"

#include "vyreffectmodel.h"
#include "vyrmlog.h"
#include "vyrmpropertyvalue.h"
#include "vyrmscripttext.h"
#include "vyrmtransparser.h"

#include <QFileInfo>

using Arg = VyrmScriptText::Arg;

namespace {
// Fixed line numbers of the joint's log entries.
constexpr int kLogUnknownPattern = 318;
constexpr int kLogMissingPattern = 324;

// Index -1 reads from the "Transition" group's own entry, not from one of its children.
QVariant transition(VyrEffectModel *joint, const char *key)
{
    return joint->data(QLatin1String(key), QStringLiteral("Transition"), -1);
}

// Both the check in jointIsValid and the import line get the name from here, so the file that was
// checked is the one imported. `parser` must not be null, which jointIsValid makes sure of first.
QString patternName(const VyrmTransParser *parser, VyrEffectModel *joint)
{
    return parser->patternFile(transition(joint, "trans_pattern").toString());
}

// The transition's length in output frames, the product taken first.
int transitionFrames(VyrEffectModel *joint, double frameRate)
{
    // A "trans_length" is in milliseconds: 1500 at 25 frames per second is 37500 / 1000 = 37.5,
    // cut to 37 frames.
    return VyrmScriptText::truncated(
        double(VyrmPropertyValue::toInt(transition(joint, "trans_length"))) * frameRate / 1000.0);
}
} // namespace

// A missing joint, a missing parser or an unchecked transition is an ordinary cut and gives false
// silently. Only a checked transition whose pattern is unknown or has no file is logged.
bool VyrmAVSScriptGeneratorPrivate::jointIsValid(VyrEffectModel *joint)
{
    if (!joint || !transParser)
        return false;
    bool ok = false;
    if (VyrmPropertyValue::toInt(transition(joint, "_checkstate"), &ok) != 2 || !ok)
        return false;
    const QString name = patternName(transParser, joint);
    if (name.isEmpty()) {
        logFailure(logUnit, kLogUnknownPattern, "jointIsValid");
        return false;
    }
    if (!QFileInfo(getPrivateFilePath() + name).isFile()) {
        logFailure(logUnit, kLogMissingPattern, "jointIsValid");
        return false;
    }
    // A negative length passes here; processJointItem turns it into a cut through its test for
    // frames <= 0.
    return VyrmPropertyValue::toInt(transition(joint, "trans_length")) != 0;
}

bool VyrmAVSScriptGeneratorPrivate::processJointItem(VyrEffectModel *joint)
{
    // No frames (a length that truncates to 0, or below it) is a cut:
    // Trim(0, 0) would mean "to the end" and repeat the whole second clip.
    const int frames = jointIsValid(joint) ? transitionFrames(joint, settings.frameRate) : 0;
    if (frames <= 0) {
        if (finalStarted) {
            writeLine(VyrmScriptText::line("final = final + clipA\n"));
        } else {
            finalStarted = true;
            writeLine(VyrmScriptText::line("final = clipA\n"));
        }
    } else {
        writeLine(VyrmScriptText::line("length2 = %1\n", {frames}));
        if (settings.halveTransitions) {
            // The clip lengths are known only when the script runs, so the limit is written as
            // script code: with length2 = 37 and a clipA of 40 frames, length2 becomes 20. Half a
            // clip each leaves room for a transition at both of its ends. The assignment sits in
            // Eval because the conditional operator takes expressions only.
            writeLine(VyrmScriptText::line("(length2 > clipA.FrameCount/2) ? Eval(\"\"\" length2 "
                                           "= clipA.FrameCount/2 \"\"\") : NOP\n"));
            writeLine(VyrmScriptText::line("(length2 > clipB.FrameCount/2) ? Eval(\"\"\" length2 "
                                           "= clipB.FrameCount/2 \"\"\") : NOP\n"));
        }
        if (finalStarted) {
            // length1 is the length carried over from an earlier joint, length2 that of this one.
            // For a clipA of 100 frames between transitions of 10 and 20 frames this gives
            // Trim(10, 80), leaving its two ends to the transitions.
            writeLine(VyrmScriptText::line(
                "final = final + clipA.Trim(length1, clipA.FrameCount-length2)\n"));
        } else {
            finalStarted = true;
            writeLine(
                VyrmScriptText::line("final = clipA.Trim(length1, clipA.FrameCount-length2)\n"));
        }
        writeLine(
            VyrmScriptText::line("\n# Prepare clip1 & clip2 and import the transition now.\n"));
        // Here the last frame 0 is meant as "to the end": clip1 is the tail of clipA.
        writeLine(VyrmScriptText::line("clip1 = clipA.Trim(clipA.FrameCount - length2, 0)\n"));
        writeLine(VyrmScriptText::line("clip2 = clipB.Trim(0, length2)\n"));
        // The import must follow the clip1 and clip2 lines, which prepare its input. No line
        // written here assigns `trans`, which the dub below reads, so the pattern file has to set
        // it.
        writeLine(VyrmScriptText::line(
            "import(\"%1\")\n",
            {Arg::literal(getPrivateFilePath() + patternName(transParser, joint))}));
        writeLine(VyrmScriptText::line(
            "mixaudio = mixaudio(clip1.FadeOut(%1), clip2.FadeIn(%1), 1.0, 1.0)\n", {frames}));
        writeLine(VyrmScriptText::line("middle = AudioDubEx(trans, mixaudio)\n"));
        writeLine(VyrmScriptText::line("final = final + middle\n"));
    }
    writeLine(VyrmScriptText::line("clipA = clipB\n"));
    writeLine(VyrmScriptText::line("length1 = length2\n"));
    return true;
}
