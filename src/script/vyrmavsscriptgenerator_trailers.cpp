// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Script ending extras: the scrolling watermark and the head and tail images.
#include "vyrmavsscriptgenerator_p.h"

#include "vyrmlog.h"
#include "vyrmscripttext.h"

#include <cmath>

using Arg = VyrmScriptText::Arg;

namespace {
// Seconds of one fade, of one steady stretch, and of the longest stay on one side.
constexpr int kFadeSeconds = 5;
constexpr int kLoopSeconds = 30;
constexpr int kSpanSeconds = 280;
// The import list grows with the length: beyond a day (some 5,000 lines) a
// length is held to a day, which no timeline reaches.
constexpr int kMaxWaterMarkSeconds = 24 * 60 * 60;

struct WaterMarkPatterns
{
    QString head;
    QStringList pass;
    QStringList left;
    QStringList right;
};

const WaterMarkPatterns &waterMarkPatterns()
{
    static const WaterMarkPatterns tables{
        QStringLiteral("head.pat"),
        {QStringLiteral("LtoR.pat"), QStringLiteral("RtoL.pat")},
        {QStringLiteral("LFade1to2.pat"), QStringLiteral("L2.pat"), QStringLiteral("LFade2to1.pat"),
         QStringLiteral("L1.pat")},
        {QStringLiteral("RFade1to2.pat"), QStringLiteral("R2.pat"), QStringLiteral("RFade2to1.pat"),
         QStringLiteral("R1.pat")},
    };
    return tables;
}
} // namespace

QStringList VyrmAVSScriptGeneratorPrivate::scrollingWaterMarkPatterns(int seconds, double frameRate)
{
    const WaterMarkPatterns &tables = waterMarkPatterns();
    // Frame counts stay doubles holding whole numbers: exact for every
    // length an int of seconds can ask for, and free of int overflow.
    const double total = std::trunc(seconds * frameRate);
    const double fade = std::trunc(kFadeSeconds * frameRate);
    const double loop = std::trunc(kLoopSeconds * frameRate);
    const double span = std::trunc(frameRate * kSpanSeconds);

    QStringList names{tables.head};
    // Below one frame per steady stretch (or for a rate that is no number)
    // the counting below would never move on; such a rate gets what a
    // length of 0 gets: the head and the first side pattern.
    if (!(loop >= 1) || !std::isfinite(total) || !std::isfinite(span)) {
        names.append(tables.left.first());
        return names;
    }

    int side = 0;
    double position = 0;
    for (;;) {
        double stretch = loop; // the head or pass pattern that opens the side
        if (loop < span) {
            const QStringList &patterns = side % 2 == 0 ? tables.left : tables.right;
            for (int k = 0;; ++k) {
                names.append(patterns.at(k % patterns.size()));
                stretch += k % 2 == 0 ? fade : loop;
                if (position + stretch >= total || stretch >= span)
                    break;
            }
        }
        position += stretch;
        if (position < total) {
            names.append(tables.pass.at(side % 2));
            ++side;
        }
        if (!(position + loop < total))
            break;
    }
    return names;
}

bool VyrmAVSScriptGeneratorPrivate::addScrollingWaterMark()
{
    writeLine(VyrmScriptText::line("markfile1 = \"%1\"\n", {Arg::literal(settings.markFile1)}));
    writeLine(VyrmScriptText::line("markfile2 = \"%1\"\n", {Arg::literal(settings.markFile2)}));
    writeLine(VyrmScriptText::line("fadelen = OutputFrameRate*%1\n", {kFadeSeconds}));
    writeLine(VyrmScriptText::line("looplen = OutputFrameRate*%1\n", {kLoopSeconds}));
    const QString dir = getPrivateFilePath();
    int seconds = settings.waterMarkSeconds;
    if (seconds > kMaxWaterMarkSeconds) {
        logFailure(VyrmFailure::WaterMarkTooLong);
        seconds = kMaxWaterMarkSeconds;
    }
    const QStringList names = scrollingWaterMarkPatterns(seconds, settings.frameRate);
    for (const QString &name : names)
        writeLine(VyrmScriptText::line("import(\"%1\")\n", {Arg::literal(dir + name)}));
    return true;
}

bool VyrmAVSScriptGeneratorPrivate::addTrailHeadTail(bool head)
{
    const QString &image = head ? settings.headImage : settings.tailImage;
    const int seconds = head ? settings.headSeconds : settings.tailSeconds;
    // No frames to show (negative seconds, a rate of 0): no image, rather
    // than a Trim whose count the script would read otherwise.
    const int frames = VyrmScriptText::truncated(framesOf(seconds, settings.frameRate));
    if (frames <= 0)
        return true;
    writeLine(VyrmScriptText::line(
        "image = FFImageSource(\"%1\", colorspace = \"RGB32\").SWScale(colorspace=\"RGB32\")"
        ".SWScale(colorspace=\"YV12\")\n",
        {Arg::literal(image)}));
    writeLine(VyrmScriptText::line("image = image.ResizeLetterBox(OutputWidth, OutputHeight).loop()"
                                   ".AssumeFPS(OutputFrameRate).Trim(0, length=%1)\n",
                                   {frames}));
    writeLine(VyrmScriptText::line(
        "image = image.CalibrateAudio(OutputChannels, OutputSamplesPerSec, \"%1bit\")\n",
        {settings.bitsPerSample}));
    // ++: the image's sound starts with its first frame whatever the
    // timeline's sound ends with.
    writeLine(head ? QStringLiteral("final = image ++ final\n")
                   : QStringLiteral("final = final ++ image\n"));
    return true;
}
