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

using Arg = VyrmScriptText::Arg;

namespace {
// Fixed line numbers of the item block's log entries.
constexpr int kLogUnknownType = 236;
constexpr int kLogDvdKey = 229;

// Process-wide: every video source line of the timeline takes the next one.
int sourceNumber = 0;

// A key the item lacks comes back as an invalid QVariant, which reads as an empty string or 0, so
// callers that must tell "missing" from "0" ask hasProperty first.
QVariant property(const MediaInfo &item, const char *key)
{
    return item.properties.value(QLatin1String(key));
}

// Asks whether the key is stored, whatever its value: an "audiovolume" of 0 still gets its Amplify
// line, while an item without the key gets none.
bool hasProperty(const MediaInfo &item, const char *key)
{
    return item.properties.contains(QLatin1String(key));
}

// The two plain types fall through to false, and processMediaItem then leaves out both the effect
// pass and the dubbed track.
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
    // \z, unlike $, does not accept a newline after the name. "pgc" passes; an empty key, "2nd"
    // and "a b" fail. The expression is static, so it is built once and shared by all calls.
    static const QRegularExpression name(QStringLiteral("\\A[A-Za-z_][A-Za-z0-9_]*\\z"));
    return name.match(key).hasMatch();
}
} // namespace

// Every step writes script lines that read and reassign the script variable `clip`, so their order
// is the order of filtering: source, effects, resize, sound format, trim, added track.
// writeHandOver must come last, as it passes the finished `clip` on to the joint code. An item of
// unknown type is logged but does not change the result, which is true on every path.
bool VyrmAVSScriptGeneratorPrivate::processMediaItem(GEN_TYPE type, MediaInfo *item)
{
    if (!item)
        return true;
    writeDvdSetup(*item, "processMediaItem");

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
        // The image source is only two frames long, so it is looped here to give writeItemTrim
        // enough frames to cut from. The plain resize line below is written for images as well.
        writeResizeLine(resizeMode(*item), true);
        break;
    case MediaKind::Unknown:
        logFailure(logUnit, kLogUnknownType, "processMediaItem");
        break;
    }

    // The effect pass is for video items only and comes before resize and trim, so it works on the
    // untrimmed clip. sourceNumber still holds the number that writeVideoSource has just taken for
    // this item.
    if (kind == MediaKind::Video && hasItemEffects(type))
        processMediaEffectItems(item, item->effectModel, sourceNumber);
    writeResizeLine(resizeMode(*item), false);
    writeCalibration();
    writeItemTrim(*item);
    // This has to follow the trim: the mix lines cut the added track to clip.FrameCount, and the
    // track should start with the item's used part, not with the start of its source file.
    if (hasItemEffects(type) && item->effectModel)
        writeDubbedTrack(*item);
    writeHandOver();
    return true;
}

VyrmAVSScriptGeneratorPrivate::MediaKind
VyrmAVSScriptGeneratorPrivate::mediaKind(const MediaInfo &item)
{
    // An item without a "type" gives an empty string, which matches none of the three names and
    // ends as Unknown.
    const QString type = property(item, "type").toString();
    if (type.compare(QLatin1String("video"), Qt::CaseInsensitive) == 0)
        return MediaKind::Video;
    if (type.compare(QLatin1String("audio"), Qt::CaseInsensitive) == 0)
        return MediaKind::Audio;
    if (type.compare(QLatin1String("image"), Qt::CaseInsensitive) == 0)
        return MediaKind::Image;
    return MediaKind::Unknown;
}

// 2 is Qt::Checked, so a partly checked entry (1) counts as unchecked. The conversion runs before
// `ok` is read because && evaluates left to right; a value that is no number is unchecked too. A
// null item is accepted and gives false.
bool VyrmAVSScriptGeneratorPrivate::isChecked(const VyrEffectItemData *item)
{
    bool ok = false;
    return item &&
           VyrmPropertyValue::toInt(item->data(VyrEffectItemData::CheckStateRole), &ok) == 2 && ok;
}

QVector<VyrEffectItemData *>
VyrmAVSScriptGeneratorPrivate::checkedItems(const VyrEffectModel *model, const QString &group)
{
    QVector<VyrEffectItemData *> items;
    // Index -1 addresses the group's own entry. When that is unchecked, the children are not
    // looked at, even if they are checked themselves.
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

// Takes the first match in model order. With three checked tracks whose "fordub" is clear, set,
// set, Dubbed returns the second one, while NotDubbed and Any return the first. The pointer is the
// one the model handed out, not a copy.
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

// The fraction of a frame is dropped: 1.5 seconds at 25 frames per second is 37.5, so frame 37.
int VyrmAVSScriptGeneratorPrivate::startFrame(double seconds, double frameRate)
{
    return VyrmScriptText::truncated(seconds * frameRate);
}

// `seconds` is a duration counted from `start`, not a position in the source: 2 seconds at 25 from
// frame 37 ends at 50 + 37 = 87.
int VyrmAVSScriptGeneratorPrivate::endFrame(double seconds, int start, double frameRate)
{
    return VyrmScriptText::truncated(seconds * frameRate + double(start));
}

int VyrmAVSScriptGeneratorPrivate::lastFrame(int last)
{
    // Trim's last frame 0 means "to the end": a stretch that ends at frame 0
    // (under one frame long, or at a rate of 0) is one frame, which -1 says.
    return last == 0 ? -1 : last;
}

int VyrmAVSScriptGeneratorPrivate::resizeMode(const MediaInfo &item)
{
    return VyrmPropertyValue::toInt(property(item, "zoom"));
}

// A key that cannot stand as an argument name is logged and left out, and the remaining parameters
// are still written. Values are always quoted, numbers too: a "pgc" of 1 becomes pgc = "1".
void VyrmAVSScriptGeneratorPrivate::writeDvdSetup(const MediaInfo &item, const char *function)
{
    if (item.dvdParams.isEmpty())
        return;
    QStringList entries;
    for (auto it = item.dvdParams.constBegin(); it != item.dvdParams.constEnd(); ++it) {
        if (!isArgumentName(it.key())) {
            logFailure(logUnit, kLogDvdKey, function);
            continue;
        }
        entries << VyrmScriptText::line("%1 = \"%2\"",
                                        {Arg::raw(it.key()), Arg::literal(it.value().toString())});
    }
    // The joined entries are finished script text with quotes of their own, so they go in raw.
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

// The rate lines follow the source at once in both branches. Volume and delay are written only
// when "useaudio" is set, and the display ratio comes last for either kind.
void VyrmAVSScriptGeneratorPrivate::writeVideoSource(const MediaInfo &item)
{
    writeSourceComment(MediaKind::Video);
    writeBlurayLine(item);
    const Arg url = Arg::literal(property(item, "url").toString());
    const Arg cacheFile = Arg::literal(makeCacheFile(item));
    const bool useAudio = VyrmPropertyValue::toBool(property(item, "useaudio"));
    // Counting up before use makes the first source number 1, which keeps it apart from the 0 that
    // processFinalEffectItems passes for the whole timeline.
    ++sourceNumber;
    if (!useAudio) {
        writeLine(VyrmScriptText::line(
            "clip = ffmpegSource(\"%1\", seekmode = %2, cachefile = \"%3\", threads = %4, "
            "colorspace = \"yv12\", varprefix = \"ffms%6\")\n",
            {url, seekMode, cacheFile, VyrmAvsScriptUtils::cpuNumber(), sourceNumber}));
        writeRateLines(item);
    } else {
        // A stored track 0 is kept as 0; only a missing "trackid" turns into -1, the same value
        // writeAudioSource uses for an unspecified track.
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
    // Bob turns each field into a frame and so doubles the frame rate; the weights 0 and 1.0 keep
    // the original field lines as they are.
    if (VyrmPropertyValue::toBool(property(item, "deinterlace")))
        writeLine(VyrmScriptText::line("clip = clip.bob(0, 1.0)\n"));
}

// Deinterlacing must come first because it changes the rate that the condition tests. With 25
// frames per second in and out the ratio is 1 and the plain ConvertFPS runs; after bob the clip
// has 50, the ratio is 2, and the branch with the zone argument runs. The test is left to the
// script, where the source's rate is known. The zone branch returns to YV12, so a YV12 clip leaves
// either branch as YV12.
void VyrmAVSScriptGeneratorPrivate::writeRateLines(const MediaInfo &item)
{
    writeDeinterlace(item);
    writeLine(VyrmScriptText::line(
        "clip = (clip.frameRate/OutputFrameRate >= 1.5) ? "
        "clip.SWScale(colorspace=\"YUY2\").ConvertFPS(OutputFrameRate, "
        "zone=80).SWScale(colorspace=\"YV12\") : clip.ConvertFPS(OutputFrameRate)\n"));
}

// The volume line depends on the key being stored, but the delay line is always written: a missing
// "audiodelay" reads as 0, which shifts nothing. DelayAudio counts in seconds.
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

// The sound goes into `audio` first, because the blank picture takes its length from it. The dub
// then gives an audio item a picture, so the resize, trim and joint lines can treat it like any
// other item.
void VyrmAVSScriptGeneratorPrivate::writeAudioSource(const MediaInfo &item)
{
    writeSourceComment(MediaKind::Audio);
    writeLine(VyrmScriptText::line(
        "audio = FFAudioSource(\"%1\", track = -1, cachefile = \"%2\")\n",
        {Arg::literal(property(item, "url").toString()), Arg::literal(makeCacheFile(item))}));
    writeBlankDub();
}

void VyrmAVSScriptGeneratorPrivate::writeBlankDub()
{
    // AudioLength counts samples but is used here as a number of frames, so the picture far
    // outlasts the sound: one second at 48000 Hz gives 48000 frames, or 1920 seconds at 25 frames
    // per second. writeItemTrim cuts this down when the item has both "ss" and "t". AssumeFPS
    // changes the rate and keeps the frame count.
    writeLine(VyrmScriptText::line(
        "blank = BlankClip(length=audio.AudioLength, width=OutputWidth, height=OutputHeight, "
        "fps=1, pixel_type=\"yv12\").AssumeFPS(OutputFrameRate)\n"));
    writeAudioDub();
}

// Reads the script variables `blank` and `audio`, so the lines that assign both must already have
// been written.
void VyrmAVSScriptGeneratorPrivate::writeAudioDub()
{
    writeLine(VyrmScriptText::line("clip = AudioDubEx(blank, audio)\n"));
}

// Trim(0, 1) includes both ends and leaves two frames. The item's real duration comes later, from
// the Loop in the resize line and the item trim.
void VyrmAVSScriptGeneratorPrivate::writeImageSource(const MediaInfo &item)
{
    writeSourceComment(MediaKind::Image);
    writeLine(VyrmScriptText::line("clip = FFImageSource(\"%1\", colorspace = \"rgb32\").Trim(0, "
                                   "1).SWScale(colorspace=\"RGB32\").AssumeFPS(OutputFrameRate)\n",
                                   {Arg::literal(property(item, "url").toString())}));
}

void VyrmAVSScriptGeneratorPrivate::writeResizeLine(int zoom, bool looping)
{
    // The position in the table is the "zoom" value: 0 letter box, 1 medium, 2 pan and scan, 3
    // zoom. Both tables must keep the same order, since one index serves either.
    static const char *const plain[] = {
        "clip = clip.ResizeLetterBox(OutputWidth, OutputHeight)\n",
        "clip = clip.ResizeMedium(OutputWidth, OutputHeight)\n",
        "clip = clip.ResizePanScan(OutputWidth, OutputHeight)\n",
        "clip = clip.ResizeZoom(OutputWidth, OutputHeight)\n",
    };
    // Loop without a count repeats practically without end, so the item trim can reach any last
    // frame. The change to YV12 takes the RGB32 image to the format the video and blank sources
    // use; AviSynth does not join clips of different pixel formats.
    static const char *const loop[] = {
        "clip = clip.ResizeLetterBox(OutputWidth, "
        "OutputHeight).Loop().SWScale(colorspace=\"YV12\")\n",
        "clip = clip.ResizeMedium(OutputWidth, OutputHeight).Loop().SWScale(colorspace=\"YV12\")\n",
        "clip = clip.ResizePanScan(OutputWidth, "
        "OutputHeight).Loop().SWScale(colorspace=\"YV12\")\n",
        "clip = clip.ResizeZoom(OutputWidth, OutputHeight).Loop().SWScale(colorspace=\"YV12\")\n",
    };
    // Values outside 1 to 3, such as -1 or 4, fall back to the letter box, so the index stays
    // inside the tables.
    const int mode = zoom >= 1 && zoom <= 3 ? zoom : 0;
    writeLine(VyrmScriptText::line(looping ? loop[mode] : plain[mode]));
}

// Puts every item's sound into the output's channel count, sample rate and sample size, because
// AviSynth refuses to join clips whose sound formats differ. A bitsPerSample of 16 is written as
// "16bit".
void VyrmAVSScriptGeneratorPrivate::writeCalibration()
{
    writeLine(VyrmScriptText::line(
        "clip = clip.CalibrateAudio(OutputChannels, OutputSamplesPerSec, \"%1bit\")\n",
        {settings.bitsPerSample}));
}

// Trim includes its last frame, so an item plays one frame longer than its
// seconds: kept, because the host's pattern files count frames the same way.
void VyrmAVSScriptGeneratorPrivate::writeTrim(int first, int last)
{
    // `last` is written as given, so a caller with a computed end must send it through lastFrame
    // first, or a 0 would mean "to the end".
    writeLine(VyrmScriptText::line("clip = clip.Trim(%1, %2)\n", {first, last}));
}

// Without both "ss" and "t" the clip stays whole. At 25 frames per second, an "ss" of 2 and a "t"
// of 4 give first = 50 and last = 100 + 50 = 150, written as Trim(50, 150).
void VyrmAVSScriptGeneratorPrivate::writeItemTrim(const MediaInfo &item)
{
    if (!hasProperty(item, "ss") || !hasProperty(item, "t"))
        return;
    const int first = startFrame(property(item, "ss").toDouble(), settings.frameRate);
    writeTrim(first,
              lastFrame(endFrame(property(item, "t").toDouble(), first, settings.frameRate)));
}

// Leaves its result in the script variable `audio` and does not touch the clip; writeAudioTrackMix
// joins the two. A file with a picture is opened through ffmpegSource and its picture dropped, so
// both branches yield sound only.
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
    // The delay comes before the loop, so its silence is repeated too: a 10 second track delayed
    // by 2 seconds comes round every 12 seconds.
    writeLine(VyrmScriptText::line("audio = audio.DelayAudio(%1)\n",
                                   {Arg::raw(VyrmScriptText::general(delay))}));
    if (loop)
        writeLine(VyrmScriptText::line("audio = audio.Loop()\n"));
}

// The index file name is made from the track's path alone, through the QString overload of
// makeCacheFile; no DVD parameter or audio id enters it.
void VyrmAVSScriptGeneratorPrivate::writeAudioTrack(const VyrEffectItemData &track)
{
    const QString file = track.data(QStringLiteral("audio_url")).toString();
    writeAudioTrack(file, VyrmPropertyValue::toInt(track.data(QStringLiteral("trackid"))),
                    VyrmPropertyValue::toBool(track.data(QStringLiteral("hasvideo"))),
                    makeCacheFile(file), track.data(QStringLiteral("delay")).toDouble(),
                    VyrmPropertyValue::toBool(track.data(QStringLiteral("play_loop"))));
}

// Expects the added sound in `audio`, calibrated here because MixAudio needs the same channels and
// sample rate on both sides. `target` is the name of a script variable, so it is written raw,
// without quotes.
void VyrmAVSScriptGeneratorPrivate::writeAudioTrackMix(const QString &target)
{
    const Arg clip = Arg::raw(target);
    // Dubbing onto the target gives the sound a frame count, and the Trim then cuts it to the
    // target's length; a looped track would otherwise run on without end.
    writeLine(
        VyrmScriptText::line("audio = AudioDubEx(%1, audio).Trim(0, %1.FrameCount)\n", {clip}));
    writeLine(VyrmScriptText::line(
        "audio = audio.CalibrateAudio(OutputChannels, OutputSamplesPerSec, \"%1bit\")\n",
        {settings.bitsPerSample}));
    // Both sounds are added at full weight, neither one lowered for the other. The next line puts
    // the sum back under the target's picture.
    writeLine(VyrmScriptText::line("audio = MixAudio(%1, audio, 1.0, 1.0)\n", {clip}));
    writeLine(VyrmScriptText::line("%1 = AudioDubEx(%1, audio)\n", {clip}));
}

// Takes only the first checked track with "fordub" set; when there is none, the item's own sound
// stays as it is.
void VyrmAVSScriptGeneratorPrivate::writeDubbedTrack(const MediaInfo &item)
{
    const VyrEffectItemData *track = firstAudioTrack(item.effectModel, AudioTracks::Dubbed);
    if (!track)
        return;
    writeAudioTrack(*track);
    writeAudioTrackMix(QStringLiteral("clip"));
}

// Only the first item goes to clipA. Each later one goes to clipB, and processJointItem, once it
// has written the joint, moves clipB to clipA to free the name for the next item.
void VyrmAVSScriptGeneratorPrivate::writeHandOver()
{
    if (nextIsClipA) {
        nextIsClipA = false;
        writeLine(VyrmScriptText::line("clipA = clip\n"));
    } else {
        writeLine(VyrmScriptText::line("clipB = clip\n"));
    }
}
