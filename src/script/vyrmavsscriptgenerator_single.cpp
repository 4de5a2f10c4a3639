// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Single-media scripts: segment, direct media and audio effect scripts.
#include "vyrmavsscriptgenerator_p.h"

#include "vyreffectitemdata.h"
#include "vyreffectmodel.h"
#include "vyrmavsscriptutils.h"
#include "vyrmlog.h"
#include "vyrmpropertyvalue.h"
#include "vyrmscripttext.h"

#include <cmath>
#include <limits>

using Arg = VyrmScriptText::Arg;

namespace {
// The audio effect script lays its sound under a picture of this rate.
constexpr int kAudioEffectFps = 25;

// The item is dereferenced unchecked, so callers pass the address of an effect they already hold.
// The text builders below read their numeric parameters through here or through hundredths().
int intParam(const VyrEffectItemData *item, const char *key)
{
    return VyrmPropertyValue::toInt(item->data(QLatin1String(key)));
}

// Turns a whole number of hundredths into a script value: 80 becomes 0.8. Dividing by 100.0 and
// not 100 matters, since integer division would turn everything from 0 to 99 into 0.
QString hundredths(const VyrEffectItemData *item, const char *key)
{
    return VyrmScriptText::fixed2(intParam(item, key) / 100.0);
}
} // namespace

// Writes the script for one item cut at both ends. The block chosen by media kind sets up `clip`;
// resizing, calibration and the trim then work on that name whatever the kind, and endScript
// finishes the script. The item's lines must therefore leave their result in `clip`.
bool VyrmAVSScriptGeneratorPrivate::generateScript(MediaInfo &item, double headMs, double tailMs,
                                                   VideoAudioInfo &info, GEN_TYPE type,
                                                   QString scriptPath, QString cacheDirectory)
{
    // Worked out before startScript, so that a refused segment returns without a script having
    // been opened.
    const SegmentFrames frames = segmentFrames(item, headMs, tailMs, info);
    if (!frames.valid) {
        logFailure(VyrmFailure::SegmentRefused);
        return false;
    }
    if (!startScript(info, scriptPath, cacheDirectory))
        return false;
    // Has to follow startScript, which begins with no item written; set any earlier, the flag
    // would be lost.
    hasItems = true;

    writeDvdSetup(item, VyrmFailure::DvdKeyOfSingleItem);
    const MediaKind kind = mediaKind(item);
    switch (kind) {
    case MediaKind::Video:
        writeSourceComment(kind);
        writeBlurayLine(item);
        // No variable prefix: a segment uses up no source number.
        writeLine(VyrmScriptText::line(
            "clip = ffmpegSource(\"%1\", seekmode = %2, cachefile = \"%3\", threads = %4, "
            "colorspace = \"yv12\")\n",
            {Arg::literal(item.properties.value(QStringLiteral("url")).toString()), seekMode,
             Arg::literal(makeCacheFile(item)), VyrmAvsScriptUtils::cpuNumber()}));
        writeRateLines(item);
        writeDisplayRatio(item);
        break;
    // Sound alone has no frames to resize or count. The source goes into `audio` first, and
    // writeBlankDub then lays it under a blank picture, which gives the shared steps below a clip
    // with a picture.
    case MediaKind::Audio:
        writeSourceComment(kind);
        writeAudioOnlySource(item);
        writeBlankDub();
        break;
    case MediaKind::Image:
        writeImageSource(item);
        writeResizeLine(resizeMode(item), true);
        break;
    case MediaKind::Unknown:
        logFailure(VyrmFailure::SegmentUnknownType);
        break;
    }
    writeResizeLine(resizeMode(item), false);
    writeCalibration();
    // A positive count means the item has a "t" and its stretch is fully known here. Otherwise the
    // stretch runs to the item's end, and dropped is never below first because the tail is not
    // negative; a dropped of 0 thus means that first is 0 too and nothing is cut.
    if (frames.count > 0) {
        writeTrim(frames.first, frames.count);
    } else if (frames.dropped == 0) {
        // The whole item: Trim(0, 0) runs to its end.
        writeLine(VyrmScriptText::line("clip = clip.Trim(0, 0)\n"));
    } else {
        // The item's end is known only to the script: it stops there when
        // the trims leave nothing, instead of playing an empty clip.
        writeLine(VyrmScriptText::line(
            "Assert(clip.FrameCount > %1, \"%2\")\n",
            {frames.dropped,
             Arg::literal(QStringLiteral("the segment's head and tail leave nothing"))}));
        // Example: "ss" 2, head 1000 ms and tail 500 ms at 25 frames a second give first 75 and
        // dropped floor(87.5) = 87. A clip of 200 frames then plays 113 frames, 75 to 187, and the
        // last 12 are the tail.
        writeLine(VyrmScriptText::line("clip = clip.Trim(%1, length=clip.FrameCount - %2)\n",
                                       {frames.first, frames.dropped}));
    }

    // The result is kept rather than returned at once, so that closeScript runs even when the
    // ending failed. In the return, closeScript stands first for the same reason: && would skip it
    // after a false on its left.
    const bool ended = endScript(type, nullptr);
    return closeScript() && ended;
}

// Turns the trims into frames in one of two ways. With a "t" the frame count is computed here;
// without one the result has count 0 and carries the frames to take off the item's length, which
// the script works out when it runs. All range checks are made on doubles before any conversion to
// int, since converting a value that int cannot hold is undefined.
VyrmAVSScriptGeneratorPrivate::SegmentFrames
VyrmAVSScriptGeneratorPrivate::segmentFrames(const MediaInfo &item, double headMs, double tailMs,
                                             const VideoAudioInfo &info)
{
    const double frameRate = info.frameRate;
    const SegmentFrames refused{false, 0, 0, 0};
    // An item without "ss" starts at 0, which is what an invalid QVariant converts to.
    const double start = item.properties.value(QStringLiteral("ss")).toDouble();
    const double head = headMs / 1000;
    const double tail = tailMs / 1000;
    // A negative trim would reach outside the item's used part; a rate
    // that is no positive number has no frames to play.
    if (!(head >= 0) || !(tail >= 0) || !std::isfinite(head) || !std::isfinite(tail) ||
        !(frameRate > 0) || !std::isfinite(frameRate) || !std::isfinite(start))
        return refused;
    // The slack lifts a product that rounding left just short of a whole frame: 74.9999999 gives
    // 75, while 74.5 still gives 74. For an item with a "t" this value serves as a range check,
    // and the first frame returned comes from itemFrames.
    const double first = std::floor((start + head) * frameRate + kFrameSlack);
    constexpr double maxFrame = std::numeric_limits<int>::max();
    // The test is on the sum of start and head, so a negative "ss" is accepted when the head trim
    // brings the stretch back to frame 0 or later.
    if (!(first >= 0) || first > maxFrame)
        return refused;
    // The presence of the key decides, not its value: a "t" of 0 takes the path below and is
    // refused as empty.
    if (!item.properties.contains(QStringLiteral("t"))) {
        // To the item's end, less the tail: the frames before the end of the
        // stretch come off the item's frame count.
        const double dropped = std::floor((start + head + tail) * frameRate + kFrameSlack);
        // No lower bound is needed: the tail is not negative, so dropped is at least first, which
        // has passed its own check.
        if (dropped > maxFrame)
            return refused;
        return {true, int(first), 0, int(dropped)};
    }
    // The stretch is placed like a timeline item after the head image.
    const double length = item.properties.value(QStringLiteral("t")).toDouble() - head - tail;
    const double phase = headPhase(info);
    // Counts the output frames whose positions fall within the stretch, so the phase can change
    // the result. At 25 frames a second, 0.1 s from phase 0 gives ceil(2.5) - ceil(0) = 3 frames,
    // but from phase 0.4 it gives ceil(2.9) - ceil(0.4) = 2.
    const double count =
        std::ceil(phase + length * frameRate - kFrameSlack) - std::ceil(phase - kFrameSlack);
    // Must come before itemFrames, which returns at least one frame and would turn an empty
    // stretch into a picture. The negated comparisons also refuse a NaN, for which every ordinary
    // comparison is false.
    if (!(count >= 1) || !(length > 0))
        return refused;
    const ItemFrames frames = itemFrames(start + head, length, frameRate, phase);
    // Added as doubles because the int sum could overflow. The bound is maxFrame + 1 since the
    // last frame used is first + count - 1, which may be maxFrame itself.
    if (double(frames.first) + frames.count > maxFrame + 1)
        return refused;
    return {true, frames.first, frames.count, 0};
}

// Leaves a clip named `audio` without a picture, not a finished `clip`. The caller has to follow
// it with writeBlankDub or with a `blank` and writeAudioDub.
void VyrmAVSScriptGeneratorPrivate::writeAudioOnlySource(const MediaInfo &item)
{
    writeLine(VyrmScriptText::line(
        "audio = ffmpegSource(\"%1\", vtrack = -2, atrack = -1, cachefile = \"%2\" , threads = "
        "%3).KillVideo()\n",
        {Arg::literal(item.properties.value(QStringLiteral("url")).toString()),
         Arg::literal(makeCacheFile(item)), VyrmAvsScriptUtils::cpuNumber()}));
}

// Writes the item on its own, without trims, calibration or endScript, so the closing return line
// is written here.
bool VyrmAVSScriptGeneratorPrivate::generateScript(MediaInfo &item, QString scriptPath,
                                                   QString cacheDirectory)
{
    if (!startScript(scriptPath, cacheDirectory))
        return false;
    // This startScript overload does not begin the header as the segment's does, so the import is
    // written here, ahead of the source lines.
    writeStandardImport();
    writeDvdSetup(item, VyrmFailure::DvdKeyOfSingleItem);

    const MediaKind kind = mediaKind(item);
    switch (kind) {
    case MediaKind::Video:
        writeSourceComment(kind);
        writeBlurayLine(item);
        writeDirectVideoSource(item);
        break;
    case MediaKind::Audio:
        writeSourceComment(kind);
        // The segment script's audio line: the item's index file and the
        // decoder threads, like every other ffmpegSource line.
        writeAudioOnlySource(item);
        writeLine(VyrmScriptText::line("blank = BlankClip(length=audio.AudioLength, "
                                       "pixel_type=\"yv12\")\n"));
        writeAudioDub();
        break;
    case MediaKind::Image:
        writeSourceComment(kind);
        writeDirectImageSource(item);
        break;
    case MediaKind::Unknown:
        logFailure(VyrmFailure::DirectUnknownType);
        break;
    }
    writeLine(VyrmScriptText::line("return clip"));
    return closeScript();
}

// "useaudio" picks where the sound comes from. When it is clear, the source line names no audio
// track and writeAddedAudio supplies the sound from the item's effect model; when it is set, the
// item's own track is opened and its volume and delay are applied.
void VyrmAVSScriptGeneratorPrivate::writeDirectVideoSource(const MediaInfo &item)
{
    const QMap<QString, QVariant> &props = item.properties;
    const Arg url = Arg::literal(props.value(QStringLiteral("url")).toString());
    const Arg cacheFile = Arg::literal(makeCacheFile(item));
    if (!VyrmPropertyValue::toBool(props.value(QStringLiteral("useaudio")))) {
        writeLine(
            VyrmScriptText::line("clip = ffmpegSource(\"%1\", seekmode=%2, cachefile = "
                                 "\"%3\", threads = %4, colorspace = \"yv12\")\n",
                                 {url, seekMode, cacheFile, VyrmAvsScriptUtils::cpuNumber()}));
        writeAddedAudio(item, item.effectModel);
        return;
    }
    const auto trackId = props.constFind(QStringLiteral("trackid"));
    // The fallback is for a missing key alone: a stored 0 is passed on as track 0.
    const int track = trackId != props.constEnd() ? VyrmPropertyValue::toInt(trackId.value()) : -1;
    if (VyrmPropertyValue::toBool(props.value(QStringLiteral("usenovfr"))))
        writeLine(VyrmScriptText::line(
            "clip = ffmpegSource(\"%1\", atrack = %2, seekmode = %3, cachefile = \"%4\", threads "
            "= %5 , colorspace = \"yv12\", usevfr=false)\n",
            {url, track, seekMode, cacheFile, VyrmAvsScriptUtils::cpuNumber()}));
    else
        writeLine(VyrmScriptText::line(
            "clip = ffmpegSource(\"%1\", atrack = %2, seekmode = %3, cachefile = \"%4\", threads "
            "= %5 , colorspace = \"yv12\")\n",
            {url, track, seekMode, cacheFile, VyrmAvsScriptUtils::cpuNumber()}));
    writeDeinterlace(item);
    writeVolumeAndDelay(item);
}

// Loop repeats the single picture so that Trim has frames to take. Trim's second argument is the
// last frame and not a count, so the clip is 101 frames long.
void VyrmAVSScriptGeneratorPrivate::writeDirectImageSource(const MediaInfo &item)
{
    // Indexed by resizeMode(), so the order of the lines matters. A new mode needs a line here and
    // a wider range in the check below.
    static const char *const resize[] = {
        "clip = clip.ResizeLetterBox(OutputWidth, OutputHeight).SWScale(colorspace=\"YV12\")\n",
        "clip = clip.ResizeMedium(OutputWidth, OutputHeight).SWScale(colorspace=\"YV12\")\n",
        "clip = clip.ResizePanScan(OutputWidth, OutputHeight).SWScale(colorspace=\"YV12\")\n",
        "clip = clip.ResizeZoom(OutputWidth, OutputHeight).SWScale(colorspace=\"YV12\")\n",
    };
    writeLine(VyrmScriptText::line(
        "clip = FFImageSource(\"%1\", colorspace = \"rgb32\").Loop().Trim(0, 100)\n",
        {Arg::literal(item.properties.value(QStringLiteral("url")).toString())}));
    const int zoom = resizeMode(item);
    writeLine(VyrmScriptText::line(resize[zoom >= 1 && zoom <= 3 ? zoom : 0]));
}

// Writes a script for the one effect that the model returns as its valid audio effect. Both
// refusals come before startScript, so a missing model or effect opens no script.
bool VyrmAVSScriptGeneratorPrivate::generateScript(MediaInfo &item, VyrEffectModel *model,
                                                   QString scriptPath, QString cacheDirectory)
{
    if (!model) {
        logFailure(VyrmFailure::NoAudioModel);
        return false;
    }
    const VyrEffectItemData *effect = model->getValidAudioEffectItem();
    if (!effect) {
        logFailure(VyrmFailure::NoAudioEffect);
        return false;
    }
    if (!startScript(scriptPath, cacheDirectory))
        return false;
    // Built first and written in one piece.
    writeLine(audioEffectScriptText(item, *effect));
    return closeScript();
}

QString VyrmAVSScriptGeneratorPrivate::audioEffectScriptText(const MediaInfo &item,
                                                             const VyrEffectItemData &effect)
{
    return audioEffectSourceText(item, effect) + audioEffectFilterText(item, effect) +
           QLatin1String("return clip");
}

// Trim counts frames, which sound alone does not have. The sound is therefore laid under a looped
// black picture of kAudioEffectFps, trimmed, and stripped of the picture again.
QString VyrmAVSScriptGeneratorPrivate::audioEffectSourceText(const MediaInfo &item,
                                                             const VyrEffectItemData &effect)
{
    const QMap<QString, QVariant> &props = item.properties;
    const auto prop = [&props](const char *key) { return props.value(QLatin1String(key)); };
    const auto has = [&props](const char *key) { return props.contains(QLatin1String(key)); };
    const QString clip = QStringLiteral("clip = ");
    const QString killVideo = QStringLiteral("clip = clip.KillVideo()\n");
    const QString &name = effect.effectName;

    QString text;
    text += VyrmScriptText::line(
        "# Parse the media source. Only ffmpegSource() is used for compatibility.\n");
    text += VyrmScriptText::line("clip = FFAudioSource(\"%1\", track = %2, cachefile = \"%3\")\n",
                                 {Arg::literal(prop("url").toString()),
                                  has("trackid") ? VyrmPropertyValue::toInt(prop("trackid")) : -1,
                                  Arg::literal(makeCacheFile(item))});
    text += killVideo;
    // Normalize has to stand before the trim to measure the loudest sample of the whole track;
    // after it, the level would depend on the used part.
    if (name == QLatin1String("Audio_Normalize"))
        text += clip +
                VyrmScriptText::line("clip.Normalize(%1)\n",
                                     {Arg::raw(hundredths(&effect, "audio_normalize_maxLevel"))});
    text += clip + VyrmScriptText::line(
                       "AudioDub(blackness(fps = %1, fps_denominator = 1).Loop(), clip)\n",
                       {kAudioEffectFps});
    // Both keys are needed for a cut; with either missing the whole track is kept. At 25 frames a
    // second, "ss" 2 and "t" 1.5 give first frame 50 and ceil(37.5) = 38 frames.
    if (has("ss") && has("t")) {
        const ItemFrames frames =
            itemFrames(prop("ss").toDouble(), prop("t").toDouble(), kAudioEffectFps, 0);
        text +=
            clip + VyrmScriptText::line("clip.Trim(%1, length=%2)\n", {frames.first, frames.count});
    }
    text += killVideo;

    return text;
}

// Continues from the `clip` that audioEffectSourceText leaves. A sample format beginning with
// "s32", such as "s32p", is brought back to 32 bits after a SoX filter; any other, or none, ends
// at 16.
QString VyrmAVSScriptGeneratorPrivate::audioEffectFilterText(const MediaInfo &item,
                                                             const VyrEffectItemData &effect)
{
    const QMap<QString, QVariant> &props = item.properties;
    const auto prop = [&props](const char *key) { return props.value(QLatin1String(key)); };
    const QString clip = QStringLiteral("clip = ");
    const QString to32 = QStringLiteral("clip = clip.ConvertAudioTo32Bit()\n");
    // The filters work on 32-bit samples; the sound goes back to its own width.
    const QString width = prop("sample_fmt").toString().startsWith(QLatin1String("s32"))
                              ? QStringLiteral("32")
                              : QStringLiteral("16");
    const QString &name = effect.effectName;

    QString text;
    // The empty branch is needed: without it this effect would reach the final else and be logged
    // as unknown.
    if (name == QLatin1String("Audio_Normalize")) {
        // its line came before the picture was added
    } else if (name == QLatin1String("Audio_Speed")) {
        text += to32;
        text += clip + VyrmScriptText::line("clip.SoxFilter(\"speed %1\").ConvertAudioTo%2Bit()\n",
                                            {Arg::raw(VyrmScriptText::fixed1(soxSpeed(
                                                 intParam(&effect, "audio_speed_factor")))),
                                             Arg::raw(width)});
    } else if (name == QLatin1String("Audio_Fade_Inout")) {
        const double length = prop("t").toDouble();
        // The fades are percentages of the item's length: 20 with a "t" of 10 gives 0.2 * 10 * 25
        // = 50 frames. The value is a double so that in / 100 keeps its fraction. A fade that is
        // switched off counts as 0 percent, and its line is still written.
        const double in =
            VyrmPropertyValue::toBool(effect.data(QStringLiteral("audio_fade_in_enable")))
                ? intParam(&effect, "audio_fade_in")
                : 0;
        const double out =
            VyrmPropertyValue::toBool(effect.data(QStringLiteral("audio_fade_out_enable")))
                ? intParam(&effect, "audio_fade_out")
                : 0;
        // FadeIn0/FadeOut0: FadeIn/FadeOut add a frame of their own, which
        // would make the sound longer than its "t" and start it late.
        text += clip + VyrmScriptText::line(
                           "clip.FadeIn0(%1)\n",
                           {VyrmScriptText::truncated(in / 100 * length * kAudioEffectFps)});
        text += clip + VyrmScriptText::line(
                           "clip.FadeOut0(%1)\n",
                           {VyrmScriptText::truncated(length * (out / 100) * kAudioEffectFps)});
    } else if (name == QLatin1String("Audio_BandPass")) {
        text += to32;
        text += bandPassText(effect, width);
    } else if (name == QLatin1String("Audio_Echo") || name == QLatin1String("Audio_Flanger") ||
               name == QLatin1String("Audio_Chorus")) {
        text += to32;
        text += soxEffectText(name, effect, width);
    } else {
        logFailure(VyrmFailure::UnknownAudioEffect);
    }
    return text;
}

QString VyrmAVSScriptGeneratorPrivate::bandPassText(const VyrEffectItemData &effect,
                                                    const QString &width)
{
    const QString clip = QStringLiteral("clip = ");
    QString text;
    // "audio_bandpass_requency" (sic) is the host's key.
    const int frequency = intParam(&effect, "audio_bandpass_requency");
    switch (intParam(&effect, "audio_bandpass_type")) {
    case 0:
        text +=
            clip + VyrmScriptText::line("clip.SoxFilter(\"lowpass %1\").ConvertAudioTo%2Bit()\n",
                                        {frequency, Arg::raw(width)});
        break;
    case 1:
        text +=
            clip + VyrmScriptText::line("clip.SoxFilter(\"highpass %1\").ConvertAudioTo%2Bit()\n",
                                        {frequency, Arg::raw(width)});
        break;
    // The steepness is read for this type alone and goes in as the second argument of SoX's
    // bandpass, after the frequency.
    case 2:
        text +=
            clip + VyrmScriptText::line(
                       "clip.SoxFilter(\"bandpass %1 %2\").ConvertAudioTo%3Bit()\n",
                       {frequency, intParam(&effect, "audio_bandpass_steepness"), Arg::raw(width)});
        break;
    default:
        logFailure(VyrmFailure::UnknownBandPass);
        break;
    }
    return text;
}

// Echo and flanger are tested by name and anything else is written as a chorus, so callers must
// pass one of the three names, as audioEffectFilterText does. SoX reads these arguments by
// position, so their order must not change.
QString VyrmAVSScriptGeneratorPrivate::soxEffectText(const QString &name,
                                                     const VyrEffectItemData &effect,
                                                     const QString &width)
{
    const QString clip = QStringLiteral("clip = ");
    if (name == QLatin1String("Audio_Echo"))
        return clip + VyrmScriptText::line(
                          "clip.SoxFilter(\"echo %1 %2 %3 %4\").ConvertAudioTo%5Bit()\n",
                          {Arg::raw(hundredths(&effect, "audio_echo_gainin")),
                           Arg::raw(hundredths(&effect, "audio_echo_gainout")),
                           Arg::raw(VyrmScriptText::fixed1(intParam(&effect, "audio_echo_delay"))),
                           Arg::raw(hundredths(&effect, "audio_echo_decay")), Arg::raw(width)});
    if (name == QLatin1String("Audio_Flanger")) {
        // Low values are raised before they reach SoX: a delay of 0 or less is written as 0.1, and
        // a speed below 10 counts as 10, which gives 10 / 100.0 = 0.1.
        const int delay = intParam(&effect, "audio_flanger_delay");
        const int speed = qMax(intParam(&effect, "audio_flanger_speed"), 10);
        return clip +
               VyrmScriptText::line(
                   "clip.SoxFilter(\"flanger %1 %2 %3 %4 %5 -t\").ConvertAudioTo%6Bit()\n",
                   {Arg::raw(hundredths(&effect, "audio_flanger_gainin")),
                    Arg::raw(hundredths(&effect, "audio_flanger_gainout")),
                    Arg::raw(delay <= 0 ? QStringLiteral("0.1") : VyrmScriptText::fixed1(delay)),
                    Arg::raw(hundredths(&effect, "audio_flanger_decay")),
                    Arg::raw(VyrmScriptText::fixed2(speed / 100.0)), Arg::raw(width)});
    }
    // SoX's chorus takes a group of delay, decay, speed, depth and shape for each voice. The
    // effect sets the two gains and the first voice's delay and decay; the rest of that voice and
    // the two further voices are fixed.
    return clip + VyrmScriptText::line(
                      "clip.SoxFilter(\"chorus %1 %2 %3 %4 0.25 2.0 -t 60.0 0.32 0.4 2.3 -t "
                      "40.0 0.3 0.3 1.3 -s\").ConvertAudioTo%5Bit()\n",
                      {Arg::raw(hundredths(&effect, "audio_chorus_gainin")),
                       Arg::raw(hundredths(&effect, "audio_chorus_gainout")),
                       Arg::raw(VyrmScriptText::fixed1(intParam(&effect, "audio_chorus_delay"))),
                       Arg::raw(hundredths(&effect, "audio_chorus_decay")), Arg::raw(width)});
}

// Example: 150 gives 1.5, while 5, 0 and any negative factor give 0.1.
double VyrmAVSScriptGeneratorPrivate::soxSpeed(int factor)
{
    // The factor is a percentage of the normal speed and SoX's speed effect
    // takes the ratio. SoX refuses a ratio of 0, and one decimal would turn
    // anything below 0.05 into 0.0, so the ratio never goes below 0.1.
    return qMax(factor / 100.0, 0.1);
}
