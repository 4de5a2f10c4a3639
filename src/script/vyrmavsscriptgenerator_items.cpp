// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Item blocks: sources and fitting to the output.
#include "vyrmavsscriptgenerator_p.h"

#include "vyreffectitemdata.h"
#include "vyreffectmodel.h"
#include "vyrmavsscriptutils.h"
#include "vyrmlog.h"
#include "vyrmpropertyvalue.h"
#include "vyrmscripttext.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

using Arg = VyrmScriptText::Arg;

namespace {
// Process-wide: every video source line of the timeline takes the next one.
int sourceNumber = 0;

// A missing key gives an invalid QVariant, which reads as an empty string or 0. Where an absent
// key must differ from an empty or zero one, callers ask hasProperty first.
QVariant property(const MediaInfo &item, const char *key)
{
    return item.properties.value(QLatin1String(key));
}

bool hasProperty(const MediaInfo &item, const char *key)
{
    return item.properties.contains(QLatin1String(key));
}

// Gates both the video effects and the dubbed track in processMediaItem; with other types an item
// is still loaded, fitted, trimmed and handed over.
bool hasItemEffects(VyrmAVSScriptGenerator::GEN_TYPE type)
{
    return type == VyrmAVSScriptGenerator::GEN_FULL ||
           type == VyrmAVSScriptGenerator::GEN_TRANSITION ||
           type == VyrmAVSScriptGenerator::GEN_ITEM_EFFECTS;
}

// A DVD parameter name is written bare as a named argument, so only a plain
// identifier may stand there.
bool isArgumentName(const QString &key)
{
    // \A and \z tie the match to the whole key. A $ in place of \z would also accept a name
    // followed by a line break, which would then land in the script.
    static const QRegularExpression name(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    return name.match(key).hasMatch();
}
} // namespace

// Writes one item's block. Each step rebinds the script variable "clip", so the order of the calls
// is the order of the filters. The result is true in every case, also for a null item, which
// writes nothing.
bool VyrmAVSScriptGeneratorPrivate::processMediaItem(GEN_TYPE type, MediaInfo *item)
{
    if (!item)
        return true;
    writeDvdSetup(*item, VyrmFailure::DvdKeyOfTimelineItem);

    const MediaKind kind = mediaKind(*item);
    switch (kind) {
    case MediaKind::Video:
        writeVideoSource(*item);
        break;
    case MediaKind::Audio:
        writeAudioSource(*item);
        break;
    case MediaKind::Image:
        writeImageSource(*item);
        // The image source is a single RGB frame. This pass repeats it, so that the item trim
        // below has frames to cut from, and turns it into YV12. The shared resize further down
        // still runs on images as well.
        writeResizeLine(resizeMode(*item), true);
        break;
    case MediaKind::Unknown:
        logFailure(VyrmFailure::UnknownItemType);
        break;
    }

    // writeVideoSource has just raised sourceNumber, so the effects get the number of this item's
    // own source. Another video source written in between would break that pairing.
    if (kind == MediaKind::Video && hasItemEffects(type))
        processMediaEffectItems(item, item->effectModel, sourceNumber);
    // Resizing follows the effects, so these work on the picture at its source size, and what they
    // return is still brought to the output size.
    writeResizeLine(resizeMode(*item), false);
    writeCalibration();
    // The trim must come before the dubbed track: the mix takes clip.FrameCount as its length and
    // starts the track at the clip's first frame. Mixed earlier, the track would line up with the
    // start of the source instead of the start of the item.
    writeItemTrim(*item);
    if (hasItemEffects(type) && item->effectModel)
        writeDubbedTrack(*item);
    writeHandOver();
    return true;
}

// Compares without regard to case, so "Video" and "video" are the same kind. A missing or empty
// type ends up as Unknown.
VyrmAVSScriptGeneratorPrivate::MediaKind
VyrmAVSScriptGeneratorPrivate::mediaKind(const MediaInfo &item)
{
    const QString type = property(item, "type").toString();
    if (type.compare(QLatin1String("video"), Qt::CaseInsensitive) == 0)
        return MediaKind::Video;
    if (type.compare(QLatin1String("audio"), Qt::CaseInsensitive) == 0)
        return MediaKind::Audio;
    if (type.compare(QLatin1String("image"), Qt::CaseInsensitive) == 0)
        return MediaKind::Image;
    return MediaKind::Unknown;
}

// The value 2 is Qt::Checked, so a partially checked item (1) counts as unchecked, as does a null
// one. ok is tested after the conversion has set it, which the left-to-right order of &&
// guarantees.
bool VyrmAVSScriptGeneratorPrivate::isChecked(const VyrEffectItemData *item)
{
    bool ok = false;
    return item &&
           VyrmPropertyValue::toInt(item->data(VyrEffectItemData::CheckStateRole), &ok) == 2 && ok;
}

// Index -1 addresses the group's own entry. If that is unchecked, its children are left out
// whatever their own state. The result keeps the order of the model and holds no null pointers,
// since isChecked rejects them.
QVector<VyrEffectItemData *>
VyrmAVSScriptGeneratorPrivate::checkedItems(const VyrEffectModel *model, const QString &group)
{
    QVector<VyrEffectItemData *> items;
    if (!model || !isChecked(model->getDataItem(group, -1)))
        return items;
    const int count = model->childCount(group);
    for (int i = 0; i < count; ++i) {
        VyrEffectItemData *item = model->getDataItem(group, i);
        if (isChecked(item))
            items.append(item);
    }
    return items;
}

// Returns the first checked track that fits, or null. With a plain track followed by a "fordub"
// one, NotDubbed and Any give the first and Dubbed gives the second. Further matches are ignored,
// so one call yields at most one track to mix.
VyrEffectItemData *VyrmAVSScriptGeneratorPrivate::firstAudioTrack(const VyrEffectModel *model,
                                                                  AudioTracks which)
{
    for (VyrEffectItemData *track : checkedItems(model, QStringLiteral("Audio"))) {
        const bool dubbed = VyrmPropertyValue::toBool(track->data(QStringLiteral("fordub")));
        if ((which == AudioTracks::Dubbed && !dubbed) ||
            (which == AudioTracks::NotDubbed && dubbed))
            continue;
        return track;
    }
    return nullptr;
}

// A partly covered frame counts as a whole one: 2.01 s at 25 fps is 50.25, hence 51. The slack
// taken off first keeps a product that rounding left a hair above 50 from becoming 51.
double VyrmAVSScriptGeneratorPrivate::framesOf(double seconds, double frameRate)
{
    return std::ceil(seconds * frameRate - kFrameSlack);
}

// Carries the fraction of a frame from item to item, so that rounding does not add up. Four items
// of 1.01 s at 25 fps last 25.25 frames each. Starting from phase 0 they get 26, 25, 25 and 25
// frames, with next phases 0.25, 0.5, 0.75 and 0: 101 in all, exactly 4 * 25.25. Rounding each one
// up alone would give 104.
VyrmAVSScriptGeneratorPrivate::ItemFrames
VyrmAVSScriptGeneratorPrivate::itemFrames(double start, double length, double frameRate,
                                          double phase)
{
    // Positions are in output frames; phase is the fractional part of the
    // item's place on the timeline, the rest being whole frames that only
    // the script knows (whole sources, capped transitions).
    const double boundary = std::ceil(phase - kFrameSlack);
    const double end = phase + length * frameRate;
    // The end is rounded by the same rule and slack as the boundary above, so one item's end and
    // the next one's start fall on the same frame, with no gap or overlap.
    const double count = std::ceil(end - kFrameSlack) - boundary;
    // Held to 2^30 each, so that Trim's first + count - 1 stays an int.
    constexpr double most = 1 << 30;
    // An item that begins inside a frame shows its first picture on the next boundary, so the
    // source is entered later by that distance. A start of 2.02 s at 25 fps is 50.5; with phase
    // 0.25 the boundary is 1, and 50.5 + 0.75 = 51.25 gives frame 51.
    const int first = VyrmScriptText::truncated(
        std::min(most, std::floor(start * frameRate + (boundary - phase) + kFrameSlack)));
    // Under one frame (or no number) is one frame: the item stays on the
    // timeline, and the next one starts on that frame's end.
    if (!(count >= 1) || !std::isfinite(end))
        return {first, 1, 0};
    // Only a finite end gets here, so the last value is a fraction from 0 up to but not including
    // 1, which the next call takes as its phase.
    return {first, VyrmScriptText::truncated(std::min(most, count)), end - std::floor(end)};
}

// The number is not checked here; writeResizeLine maps whatever lies outside 1 to 3 to mode 0.
int VyrmAVSScriptGeneratorPrivate::resizeMode(const MediaInfo &item)
{
    return VyrmPropertyValue::toInt(property(item, "zoom"));
}

// Joins the parameters into one call: pgc with the value 1 becomes FFSetDvdParam(pgc = "1"). A key
// that is no identifier is logged under the failure the caller passed and dropped, while the other
// entries are still written.
void VyrmAVSScriptGeneratorPrivate::writeDvdSetup(const MediaInfo &item, VyrmFailure badKey)
{
    if (item.dvdParams.isEmpty())
        return;
    QStringList entries;
    for (auto it = item.dvdParams.constBegin(); it != item.dvdParams.constEnd(); ++it) {
        if (!isArgumentName(it.key())) {
            logFailure(badKey);
            continue;
        }
        entries << VyrmScriptText::line("%1 = \"%2\"",
                                        {Arg::raw(it.key()), Arg::literal(it.value().toString())});
    }
    writeLine(
        VyrmScriptText::line("FFSetDvdParam(%1)\n", {Arg::raw(entries.join(QLatin1String(", ")))}));
}

void VyrmAVSScriptGeneratorPrivate::writeBlurayLine(const MediaInfo &item)
{
    if (!property(item, "url").toString().startsWith(QLatin1String("bluray://")) ||
        !hasProperty(item, "bd_title") || !hasProperty(item, "bd_chapter") ||
        !hasProperty(item, "bd_angle"))
        return;
    writeLine(VyrmScriptText::line("FFSetBlurayParam(title=%1, chapter=%2, angle=%3)\n",
                                   {Arg::bare(property(item, "bd_title").toString()),
                                    Arg::bare(property(item, "bd_chapter").toString()),
                                    Arg::bare(property(item, "bd_angle").toString())}));
}

void VyrmAVSScriptGeneratorPrivate::writeSourceComment(MediaKind kind)
{
    switch (kind) {
    case MediaKind::Video:
        writeLine(VyrmScriptText::line(
            "\n# Parse the media source. Only ffmpegSource() is used for compatibility.\n"));
        break;
    case MediaKind::Audio:
        writeLine(VyrmScriptText::line("\n# Parse the audio source and dub it with blank clip.\n"));
        break;
    case MediaKind::Image:
        writeLine(VyrmScriptText::line(
            "\n# Parse the image source. Only FFImageSource() is used for compatibility.\n"));
        break;
    case MediaKind::Unknown:
        break;
    }
}

// Both branches leave the source in "clip", already at the output frame rate. Only the one with
// sound names an audio track and applies volume and delay.
void VyrmAVSScriptGeneratorPrivate::writeVideoSource(const MediaInfo &item)
{
    writeSourceComment(MediaKind::Video);
    writeBlurayLine(item);
    const Arg url = Arg::literal(property(item, "url").toString());
    const Arg cacheFile = Arg::literal(makeCacheFile(item));
    const bool useAudio = VyrmPropertyValue::toBool(property(item, "useaudio"));
    // Raised before either source line is written, so the first source gets 1, and
    // processMediaItem can still read this item's number afterwards.
    ++sourceNumber;
    if (!useAudio) {
        writeLine(VyrmScriptText::line(
            "clip = ffmpegSource(\"%1\", seekmode = %2, cachefile = \"%3\", threads = %4, "
            "colorspace = \"yv12\", varprefix = \"ffms%6\")\n",
            {url, seekMode, cacheFile, VyrmAvsScriptUtils::cpuNumber(), sourceNumber}));
        writeRateLines(item);
    } else {
        // Presence is tested, not the value, so an explicit track 0 is passed on as 0, and -1 is
        // used only when the item names no track.
        const int track =
            hasProperty(item, "trackid") ? VyrmPropertyValue::toInt(property(item, "trackid")) : -1;
        writeLine(VyrmScriptText::line(
            "clip = ffmpegSource(\"%1\", atrack = %2, seekmode = %3, cachefile = \"%4\" , "
            "threads = %5, colorspace = \"yv12\", varprefix = \"ffms%6\")\n",
            {url, track, seekMode, cacheFile, VyrmAvsScriptUtils::cpuNumber(), sourceNumber}));
        writeRateLines(item);
        writeVolumeAndDelay(item);
    }
    writeDisplayRatio(item);
}

void VyrmAVSScriptGeneratorPrivate::writeDeinterlace(const MediaInfo &item)
{
    if (VyrmPropertyValue::toBool(property(item, "deinterlace")))
        writeLine(VyrmScriptText::line("clip = clip.bob(0, 1.0)\n"));
}

// The choice is left to the script, where the clip's real rate and height are known. From 60 to 24
// fps the ratio is 2.5; 1080 lines give 1080 * 24 / 60 = 432, so the zone is Min(80, 431) = 80,
// while 120 lines give 48 and a zone of 47. From 30 to 25 fps the ratio is 1.2 and the frames are
// blended.
void VyrmAVSScriptGeneratorPrivate::writeRateLines(const MediaInfo &item)
{
    writeDeinterlace(item);
    // Blending needs a rate of at least 2/3 of the source's, so a faster
    // source switches frames within a zone of lines, which may be at most the
    // lines one output frame spans (height * new rate / old rate); one line
    // less leaves room for the rounding of the two rates. Under 2 such lines
    // a frame is picked instead, since a zone of 0 lines never finishes.
    writeLine(VyrmScriptText::line(
        "clip = (clip.frameRate/OutputFrameRate >= 1.5) ? "
        "((Int(clip.Height * OutputFrameRate / clip.FrameRate) >= 2) ? "
        "clip.SWScale(colorspace=\"YUY2\").ConvertFPS(OutputFrameRate, zone=Min(80, "
        "Int(clip.Height * OutputFrameRate / clip.FrameRate) - 1)).SWScale(colorspace=\"YV12\") "
        ": clip.ChangeFPS(OutputFrameRate)) : clip.ConvertFPS(OutputFrameRate)\n"));
}

// The volume line appears only if the item sets one. The delay line is always written, with 0 when
// the item has no "audiodelay".
void VyrmAVSScriptGeneratorPrivate::writeVolumeAndDelay(const MediaInfo &item)
{
    if (hasProperty(item, "audiovolume"))
        writeLine(VyrmScriptText::line("clip = clip.Amplify(%1)\n",
                                       {Arg::bare(property(item, "audiovolume").toString())}));
    writeLine(VyrmScriptText::line(
        "clip = clip.DelayAudio(%1)\n",
        {Arg::raw(VyrmScriptText::general(property(item, "audiodelay").toDouble()))}));
}

void VyrmAVSScriptGeneratorPrivate::writeDisplayRatio(const MediaInfo &item)
{
    if (hasProperty(item, "dr"))
        writeLine(VyrmScriptText::line(
            "clip = clip.DisplayRatio(%1)\n",
            {Arg::raw(VyrmScriptText::fixed3(property(item, "dr").toDouble()))}));
}

// Sound alone has no picture to place on the timeline, so it is dubbed onto a blank clip. The
// "audio" line must come first, because the length of the blank is computed from it.
void VyrmAVSScriptGeneratorPrivate::writeAudioSource(const MediaInfo &item)
{
    writeSourceComment(MediaKind::Audio);
    writeLine(VyrmScriptText::line(
        "audio = FFAudioSource(\"%1\", track = -1, cachefile = \"%2\")\n",
        {Arg::literal(property(item, "url").toString()), Arg::literal(makeCacheFile(item))}));
    writeBlankDub();
}

// 441441 samples at 44100 Hz last 10.01 s, which at 25 fps is 250.25 and gives 251 frames. The
// fps=1 does not affect the duration: AssumeFPS keeps the frame count and only sets the rate.
void VyrmAVSScriptGeneratorPrivate::writeBlankDub()
{
    // As many output frames as the sound lasts, by the timeline's frame
    // rule (AudioLength would be one frame per sample).
    writeLine(VyrmScriptText::line(
        "blank = BlankClip(length=Ceil(audio.AudioLengthF * OutputFrameRate / audio.AudioRate - "
        "0.000001), width=OutputWidth, height=OutputHeight, fps=1, "
        "pixel_type=\"yv12\").AssumeFPS(OutputFrameRate)\n"));
    writeAudioDub();
}

void VyrmAVSScriptGeneratorPrivate::writeAudioDub()
{
    writeLine(VyrmScriptText::line("clip = AudioDubEx(blank, audio)\n"));
}

// A negative second argument of Trim is a frame count, so exactly one frame is kept even if the
// file holds several. AssumeFPS then gives it the rate of the timeline.
void VyrmAVSScriptGeneratorPrivate::writeImageSource(const MediaInfo &item)
{
    writeSourceComment(MediaKind::Image);
    writeLine(VyrmScriptText::line("clip = FFImageSource(\"%1\", colorspace = \"rgb32\").Trim(0, "
                                   "-1).SWScale(colorspace=\"RGB32\").AssumeFPS(OutputFrameRate)\n",
                                   {Arg::literal(property(item, "url").toString())}));
}

// Both tables are indexed by the same mode, so their entries must stay in the same order. Zoom 2
// picks ResizePanScan; 7 or -1 falls back to ResizeLetterBox.
void VyrmAVSScriptGeneratorPrivate::writeResizeLine(int zoom, bool looping)
{
    static const char *const plain[] = {
        "clip = clip.ResizeLetterBox(OutputWidth, OutputHeight)\n",
        "clip = clip.ResizeMedium(OutputWidth, OutputHeight)\n",
        "clip = clip.ResizePanScan(OutputWidth, OutputHeight)\n",
        "clip = clip.ResizeZoom(OutputWidth, OutputHeight)\n",
    };
    static const char *const loop[] = {
        "clip = clip.ResizeLetterBox(OutputWidth, "
        "OutputHeight).Loop().SWScale(colorspace=\"YV12\")\n",
        "clip = clip.ResizeMedium(OutputWidth, OutputHeight).Loop().SWScale(colorspace=\"YV12\")\n",
        "clip = clip.ResizePanScan(OutputWidth, "
        "OutputHeight).Loop().SWScale(colorspace=\"YV12\")\n",
        "clip = clip.ResizeZoom(OutputWidth, OutputHeight).Loop().SWScale(colorspace=\"YV12\")\n",
    };
    const int mode = zoom >= 1 && zoom <= 3 ? zoom : 0;
    writeLine(VyrmScriptText::line(looping ? loop[mode] : plain[mode]));
}

// AviSynth refuses to splice clips whose sound formats differ, so each item is brought to the
// shared channel count, sample rate and bit depth before it reaches a joint.
void VyrmAVSScriptGeneratorPrivate::writeCalibration()
{
    writeLine(VyrmScriptText::line(
        "clip = clip.CalibrateAudio(OutputChannels, OutputSamplesPerSec, \"%1bit\")\n",
        {settings.bitsPerSample}));
}

// The count is passed by name because 0 as Trim's second positional argument means "to the end".
// The single frame 0 would be Trim(0, 0) and keep the whole clip, while length=1 keeps one frame.
void VyrmAVSScriptGeneratorPrivate::writeTrim(int first, int count)
{
    writeLine(VyrmScriptText::line("clip = clip.Trim(%1, length=%2)\n", {first, count}));
}

// Without both "ss" and "t" the clip stays whole and timelinePhase is left alone, since a whole
// source adds only whole frames. Otherwise the phase is read and then replaced, so items must come
// through here once each and in timeline order.
void VyrmAVSScriptGeneratorPrivate::writeItemTrim(const MediaInfo &item)
{
    if (!hasProperty(item, "ss") || !hasProperty(item, "t"))
        return;
    const ItemFrames frames =
        itemFrames(property(item, "ss").toDouble(), property(item, "t").toDouble(),
                   settings.frameRate, timelinePhase);
    timelinePhase = frames.nextPhase;
    writeTrim(frames.first, frames.count);
}

// Leaves the track in the script variable "audio". A file with video is stripped of its picture,
// so both branches yield sound alone. The delay is applied before the loop, so each round of a
// looped track contains it again.
void VyrmAVSScriptGeneratorPrivate::writeAudioTrack(const QString &file, int track, bool hasVideo,
                                                    const QString &cacheFile, double delay,
                                                    bool loop)
{
    if (hasVideo)
        writeLine(VyrmScriptText::line(
            "audio = ffmpegSource(\"%1\", atrack = %2, cachefile = \"%3\" , threads = "
            "%4).KillVideo()\n",
            {Arg::literal(file), track, Arg::literal(cacheFile), VyrmAvsScriptUtils::cpuNumber()}));
    else
        writeLine(
            VyrmScriptText::line("audio = FFAudioSource(\"%1\", track = %2, cachefile = \"%3\")\n",
                                 {Arg::literal(file), track, Arg::literal(cacheFile)}));
    writeLine(VyrmScriptText::line("audio = audio.DelayAudio(%1)\n",
                                   {Arg::raw(VyrmScriptText::general(delay))}));
    if (loop)
        writeLine(VyrmScriptText::line("audio = audio.Loop()\n"));
}

// The index file is keyed by the bare path, the same key an item with that url and no DVD
// parameters gets, so the two share one index name.
void VyrmAVSScriptGeneratorPrivate::writeAudioTrack(const VyrEffectItemData &track)
{
    const QString file = track.data(QStringLiteral("audio_url")).toString();
    writeAudioTrack(file, VyrmPropertyValue::toInt(track.data(QStringLiteral("trackid"))),
                    VyrmPropertyValue::toBool(track.data(QStringLiteral("hasvideo"))),
                    makeCacheFile(file), track.data(QStringLiteral("delay")).toDouble(),
                    VyrmPropertyValue::toBool(track.data(QStringLiteral("play_loop"))));
}

// Mixes "audio" into the script variable named by target, "clip" for an item or "final" for the
// whole timeline. Dubbing the track onto the target first gives it a frame count, by which Trim
// can cut a track that outlasts the picture.
void VyrmAVSScriptGeneratorPrivate::writeAudioTrackMix(const QString &target)
{
    const Arg clip = Arg::raw(target);
    writeLine(
        VyrmScriptText::line("audio = AudioDubEx(%1, audio).Trim(0, %1.FrameCount)\n", {clip}));
    // MixAudio needs the same sample rate and channel count on both sides, so the track is
    // converted before it is mixed.
    writeLine(VyrmScriptText::line(
        "audio = audio.CalibrateAudio(OutputChannels, OutputSamplesPerSec, \"%1bit\")\n",
        {settings.bitsPerSample}));
    // Both gains are given because MixAudio would otherwise take each side at half level.
    writeLine(VyrmScriptText::line("audio = MixAudio(%1, audio, 1.0, 1.0)\n", {clip}));
    writeLine(VyrmScriptText::line("%1 = AudioDubEx(%1, audio)\n", {clip}));
}

void VyrmAVSScriptGeneratorPrivate::writeDubbedTrack(const MediaInfo &item)
{
    const VyrEffectItemData *track = firstAudioTrack(item.effectModel, AudioTracks::Dubbed);
    if (!track)
        return;
    writeAudioTrack(*track);
    writeAudioTrackMix(QStringLiteral("clip"));
}

// Only the first item after the flag is set becomes clipA; later ones become clipB.
// processJointItem joins the two and then moves clipB to clipA, which frees clipB for the next
// item.
void VyrmAVSScriptGeneratorPrivate::writeHandOver()
{
    if (nextIsClipA) {
        nextIsClipA = false;
        writeLine(VyrmScriptText::line("clipA = clip\n"));
    } else {
        writeLine(VyrmScriptText::line("clipB = clip\n"));
    }
}
