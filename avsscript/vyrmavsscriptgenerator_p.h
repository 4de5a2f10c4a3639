// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include "vyrmavsscriptgenerator.h"
#include "vyrmresultfile.h"

#include <QFile>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class VyrEffectItemData;
class VyrEffectModel;
class VyrmTransParser;

// The generator's state and its script writers. VyrmAVSScriptGenerator
// forwards to one of these, so that the writers stay out of the exported
// interface and the host's binary never depends on their number or form.
class VyrmAVSScriptGeneratorPrivate
{
public:
    using GEN_TYPE = VyrmAVSScriptGenerator::GEN_TYPE;
    static constexpr GEN_TYPE GEN_FULL = VyrmAVSScriptGenerator::GEN_FULL;
    static constexpr GEN_TYPE GEN_TRANSITION = VyrmAVSScriptGenerator::GEN_TRANSITION;
    static constexpr GEN_TYPE GEN_TRANSITION_PLAIN = VyrmAVSScriptGenerator::GEN_TRANSITION_PLAIN;
    static constexpr GEN_TYPE GEN_PLAIN = VyrmAVSScriptGenerator::GEN_PLAIN;
    static constexpr GEN_TYPE GEN_ITEM_EFFECTS = VyrmAVSScriptGenerator::GEN_ITEM_EFFECTS;

    explicit VyrmAVSScriptGeneratorPrivate(VyrmTransParser *parser);

    // The operations of VyrmAVSScriptGenerator, which documents them.
    bool generateScript(QVector<MediaInfo> &items, QVector<VyrEffectModel *> &joints,
                        VyrEffectModel *finalModel, VideoAudioInfo &info, GEN_TYPE type,
                        QString scriptPath, QString cacheDir);
    bool generateScript(MediaInfo &item, double headMs, double tailMs, VideoAudioInfo &info,
                        GEN_TYPE type, QString scriptPath, QString cacheDir);
    bool generateScript(MediaInfo &item, QString scriptPath, QString cacheDir);
    bool generateScript(MediaInfo &item, VyrEffectModel *model, QString scriptPath,
                        QString cacheDir);
    QString makeCacheFile(const MediaInfo &item) const;
    QString makeCacheFile(const QString &key) const;
    static QString makeCacheFile(const QString &dir, const QString &key);
    static QString getAVSScriptGeneratorTempPath(const QString &baseDir, bool create);
    QString getPrivateFilePath() const;
    QRect changeRotateCropArea(VyrEffectModel *model, int rotation, int reference, QSize size);
    int changeRotateXCropArea(QRect r, QSize s);
    int changeRotateYCropArea(QRect r, QSize s);
    QStringList processEffectAndBCS(QString variable, VyrEffectModel *model);

    // Frame and timeline driver (vyrmavsscriptgenerator.cpp).
    bool beginScript();
    // The comment and import of StandardHeader.pat that every script starts with.
    void writeStandardImport();
    bool endScript(GEN_TYPE type, VyrEffectModel *finalModel);
    void writeLine(const QString &text);
    // The prologue of every generateScript overload: the index folder is
    // cacheDirectory and scriptFile is opened for a new script (false, and a
    // log entry, when it cannot be).
    bool startScript(const QString &path, const QString &cacheDirectory);
    // The same for the timeline and segment scripts, which also start from
    // info's output settings with no item written and begin the header.
    bool startScript(const VideoAudioInfo &info, const QString &path,
                     const QString &cacheDirectory);
    // Closes scriptFile and puts it under its name; false (and a log entry,
    // the last script left in place) when a write was lost.
    bool closeScript(const char *function);
    // The source unit that the generator's log entries name.
    static constexpr char logUnit[] = "vyrmavsscriptgenerator";
    // ffmpegSource's seek mode in every source line.
    static constexpr int seekMode = 3;

    // Item blocks (vyrmavsscriptgenerator_items.cpp).
    bool processMediaItem(GEN_TYPE type, MediaInfo *item);

    // Item lines shared by the timeline and the single-media scripts
    // (vyrmavsscriptgenerator_items.cpp).
    enum class MediaKind
    {
        Unknown,
        Video,
        Audio,
        Image
    };
    // Which audio tracks of an "Audio" group a script takes.
    enum class AudioTracks
    {
        Any,       // the final effect model's track
        Dubbed,    // "fordub" set: mixed under the item's sound
        NotDubbed, // "fordub" clear: replaces the item's sound
    };
    static MediaKind mediaKind(const MediaInfo &item);
    static bool isChecked(const VyrEffectItemData *item);
    // The checked items of a checked group, in order; none without a model.
    // Every walk over a group's items goes through this.
    static QVector<VyrEffectItemData *> checkedItems(const VyrEffectModel *model,
                                                     const QString &group);
    // The first checked track of a checked "Audio" group, or null.
    static VyrEffectItemData *firstAudioTrack(const VyrEffectModel *model, AudioTracks which);
    // "ss" and "t" turned into the first and last frame at the output rate.
    static int startFrame(double seconds, double frameRate);
    static int endFrame(double seconds, int start, double frameRate);
    // The last frame of a Trim whose stretch has a length.
    static int lastFrame(int last);
    static int resizeMode(const MediaInfo &item);

    // function is the caller that a bad DVD parameter's log entry names.
    void writeDvdSetup(const MediaInfo &item, const char *function);
    void writeBlurayLine(const MediaInfo &item);
    void writeSourceComment(MediaKind kind);
    // The timeline's video source with its own audio lines; uses up one
    // source number.
    void writeVideoSource(const MediaInfo &item);
    // The bob line when the item asks for deinterlacing.
    void writeDeinterlace(const MediaInfo &item);
    void writeRateLines(const MediaInfo &item);
    void writeVolumeAndDelay(const MediaInfo &item);
    void writeDisplayRatio(const MediaInfo &item);
    void writeAudioSource(const MediaInfo &item);
    // The blank picture at the output size and its dub with `audio`.
    void writeBlankDub();
    // Dubs `audio` onto `blank` as the clip.
    void writeAudioDub();
    void writeImageSource(const MediaInfo &item);
    void writeResizeLine(int zoom, bool looping);
    void writeCalibration();
    void writeTrim(int first, int last);
    void writeItemTrim(const MediaInfo &item);
    // An added audio track: source, delay and loop lines.
    void writeAudioTrack(const QString &file, int track, bool hasVideo, const QString &cacheFile,
                         double delay, bool loop);
    void writeAudioTrack(const VyrEffectItemData &track);
    // Mixes `audio` under the sound of target ("clip" or "final").
    void writeAudioTrackMix(const QString &target);
    void writeDubbedTrack(const MediaInfo &item);
    void writeHandOver();

    // Joints (vyrmavsscriptgenerator_joints.cpp).
    bool jointIsValid(VyrEffectModel *joint);
    bool processJointItem(VyrEffectModel *joint);

    // Effect pass (vyrmavsscriptgenerator_effects.cpp) and whole-timeline
    // effects (vyrmavsscriptgenerator_final.cpp).
    void processMediaEffectItems(MediaInfo *item, VyrEffectModel *model, int prefixNumber);
    bool processFinalEffectItems(GEN_TYPE type, VyrEffectModel *model);
    // Effect pass helpers.
    void writeRotationAndFlip(const MediaInfo *item, VyrEffectModel *model, const QString &variable,
                              int width, int height);
    void writeCropLine(const MediaInfo *item, VyrEffectModel *model, const QString &variable,
                       int width, int height);
    QString saveWatermark(VyrEffectModel *model, int width, int height, bool second, int logLine);
    static QStringList subtitleEntries(VyrEffectModel *model, int height);
    static QString joinFilters(const QStringList &filters);
    void writeAddedAudio(const MediaInfo &item, VyrEffectModel *model);

    // Script ending extras (vyrmavsscriptgenerator_trailers.cpp).
    bool addScrollingWaterMark();
    bool addTrailHeadTail(bool head);
    // The pattern files of the scrolling watermark in import order.
    static QStringList scrollingWaterMarkPatterns(int seconds, double frameRate);

    // Single-media scripts (vyrmavsscriptgenerator_single.cpp).
    struct SegmentFrames
    {
        int first;
        int last;
    };
    // The segment's stretch: the item's used part less the head and tail trims.
    static SegmentFrames segmentFrames(const MediaInfo &item, double headMs, double tailMs,
                                       double frameRate);
    // The audio item's sound through ffmpegSource, picture dropped, into `audio`.
    void writeAudioOnlySource(const MediaInfo &item);
    void writeDirectVideoSource(const MediaInfo &item);
    void writeDirectImageSource(const MediaInfo &item);
    QString audioEffectScriptText(const MediaInfo &item, const VyrEffectItemData &effect);
    // Its two parts: the source with its picture and trim, then the effect's
    // filter lines (none for an unknown effect, which is logged).
    QString audioEffectSourceText(const MediaInfo &item, const VyrEffectItemData &effect);
    static QString audioEffectFilterText(const MediaInfo &item, const VyrEffectItemData &effect);
    // The low-, high- or band-pass line (none, logged, for another type).
    static QString bandPassText(const VyrEffectItemData &effect, const QString &width);
    // The SoX line of Audio_Echo, Audio_Flanger or Audio_Chorus.
    static QString soxEffectText(const QString &name, const VyrEffectItemData &effect,
                                 const QString &width);
    // SoX speed ratio of an "audio_speed_factor" percentage.
    static double soxSpeed(int factor);

    // The generator's members, in the order the host's documentation gives them.
    VyrmTransParser *transParser;
    QFile scriptFile;
    VyrmResultFile scriptResult{scriptFile};
    VideoAudioInfo settings;
    QString cacheDir;
    bool nextIsClipA = true;
    bool hasItems = false;
    bool finalStarted = false;
    // A watermark picture of this script could not be saved: the script
    // lacks a part it was asked for, which its result must say.
    bool pictureLost = false;
    // A line held a NUL or a lone surrogate, which no script text can carry:
    // a name there would be cut short or become another's.
    bool textLost = false;
};
