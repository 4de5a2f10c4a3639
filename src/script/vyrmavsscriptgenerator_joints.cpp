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
QVariant transition(VyrEffectModel *joint, const char *key)
{
    return joint->data(QLatin1String(key), QStringLiteral("Transition"), -1);
}

QString patternName(const VyrmTransParser *parser, VyrEffectModel *joint)
{
    return parser->patternFile(transition(joint, "trans_pattern").toString());
}

// The transition's length in output frames, the product taken first.
int transitionFrames(VyrEffectModel *joint, double frameRate)
{
    return VyrmScriptText::truncated(
        double(VyrmPropertyValue::toInt(transition(joint, "trans_length"))) * frameRate / 1000.0);
}
} // namespace

bool VyrmAVSScriptGeneratorPrivate::jointIsValid(VyrEffectModel *joint)
{
    if (!joint || !transParser)
        return false;
    bool ok = false;
    if (VyrmPropertyValue::toInt(transition(joint, "_checkstate"), &ok) != 2 || !ok)
        return false;
    const QString name = patternName(transParser, joint);
    if (name.isEmpty()) {
        logFailure(VyrmFailure::UnknownPattern);
        return false;
    }
    if (!QFileInfo(getPrivateFilePath() + name).isFile()) {
        logFailure(VyrmFailure::MissingPattern);
        return false;
    }
    return VyrmPropertyValue::toInt(transition(joint, "trans_length")) != 0;
}

void VyrmAVSScriptGeneratorPrivate::writePiece(const QString &expression)
{
    finalStarted = true;
    ++pieces;
    writeLine(VyrmScriptText::line("piece%1 = %2\n", {pieces, Arg::raw(expression)}));
}

bool VyrmAVSScriptGeneratorPrivate::processJointItem(VyrEffectModel *joint)
{
    // No frames (a length that truncates to 0, or below it) is a cut.
    const int frames = jointIsValid(joint) ? transitionFrames(joint, settings.frameRate) : 0;
    if (frames <= 0) {
        // What a transition before showed of clipA is not shown again, and
        // nothing of it is held back for the next joint.
        if (overlapCarried) {
            writePiece(QStringLiteral("clipA.Trim(length1, length=clipA.FrameCount - length1)"));
            writeLine(VyrmScriptText::line("length2 = 0\n"));
            overlapCarried = false;
        } else {
            writePiece(QStringLiteral("clipA"));
        }
    } else {
        writeLine(VyrmScriptText::line("length2 = %1\n", {frames}));
        if (settings.halveTransitions) {
            writeLine(VyrmScriptText::line("(length2 > clipA.FrameCount/2) ? Eval(\"\"\" length2 "
                                           "= clipA.FrameCount/2 \"\"\") : NOP\n"));
            writeLine(VyrmScriptText::line("(length2 > clipB.FrameCount/2) ? Eval(\"\"\" length2 "
                                           "= clipB.FrameCount/2 \"\"\") : NOP\n"));
        }
        // Without the halving, an overlap longer than what is left of clipA or
        // longer than clipB would show frames twice or cut into nothing.
        writeLine(VyrmScriptText::line(
            "length2 = Min(length2, clipA.FrameCount - length1, clipB.FrameCount)\n"));
        writePiece(
            QStringLiteral("clipA.Trim(length1, length=clipA.FrameCount - length1 - length2)"));
        writeLine(
            VyrmScriptText::line("\n# Prepare clip1 & clip2 and import the transition now.\n"));
        writeLine(VyrmScriptText::line(
            "clip1 = clipA.Trim(clipA.FrameCount - length2, length=length2)\n"));
        writeLine(VyrmScriptText::line("clip2 = clipB.Trim(0, length=length2)\n"));
        // An overlap the guards took down to 0 frames is a cut: the pattern
        // never sees empty clips.
        writeLine(VyrmScriptText::line(
            "(length2 > 0) ? import(\"%1\") : NOP\n",
            {Arg::literal(getPrivateFilePath() + patternName(transParser, joint))}));
        // FadeOut0/FadeIn0 keep the overlap's length (FadeOut/FadeIn add a
        // frame), so the sound stays as long as the picture.
        writeLine(VyrmScriptText::line(
            "mixaudio = (length2 > 0) ? mixaudio(clip1.FadeOut0(length2), clip2.FadeIn0(length2), "
            "1.0, 1.0) : clip2\n"));
        writeLine(
            VyrmScriptText::line("middle = (length2 > 0) ? AudioDubEx(trans, mixaudio) : clip2\n"));
        writePiece(QStringLiteral("middle"));
        overlapCarried = true;
        middleWritten = true;
    }
    writeLine(VyrmScriptText::line("clipA = clipB\n"));
    writeLine(VyrmScriptText::line("length1 = length2\n"));
    return true;
}
