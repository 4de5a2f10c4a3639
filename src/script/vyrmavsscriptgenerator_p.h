// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include "vyrmavsscriptgenerator.h"
#include "vyrmfailures_p.h"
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
    bool closeScript();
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
    // The frame rule: a time of x output frames falls on frame
    // ceil(x - kFrameSlack), so that a time that is a whole number of frames
    // but for the rounding of its seconds keeps its frame.
    static constexpr double kFrameSlack = 1e-6;
    // Frames of the output at frameRate that [0, seconds) covers.
    static double framesOf(double seconds, double frameRate);
    // An item's used part ("ss", "t" in seconds) placed at the fractional
    // frame position phase of the timeline: the source frame it starts with,
    // its frame count (at least 1), and the fractional position after it.
    struct ItemFrames
    {
        int first;
        int count;
        double nextPhase;
    };
    static ItemFrames itemFrames(double start, double length, double frameRate, double phase);
    // The fractional frame position where a timeline of info starts: after
    // the head image's seconds, when it has one.
    static double headPhase(const VideoAudioInfo &info);
    static int resizeMode(const MediaInfo &item);

    // function is the caller that a bad DVD parameter's log entry names.
    void writeDvdSetup(const MediaInfo &item, VyrmFailure badKey);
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
    // Trim to count frames from first.
    void writeTrim(int first, int count);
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
    // The next piece of the timeline, pieceN = expression.
    void writePiece(const QString &expression);
    // The balanced join of piece first to piece last: a frame request walks
    // down as many joins as the log of their number, not one per piece.
    static QString joinedPieces(int first, int last);

    // Effect pass (vyrmavsscriptgenerator_effects.cpp) and whole-timeline
    // effects (vyrmavsscriptgenerator_final.cpp).
    void processMediaEffectItems(MediaInfo *item, VyrEffectModel *model, int prefixNumber);
    bool processFinalEffectItems(GEN_TYPE type, VyrEffectModel *model);
    // Effect pass helpers.
    void writeRotationAndFlip(const MediaInfo *item, VyrEffectModel *model, const QString &variable,
                              int width, int height);
    // The crop line; the size of the picture after it.
    QSize writeCropLine(const MediaInfo *item, VyrEffectModel *model, const QString &variable,
                        int width, int height);
    QString saveWatermark(VyrEffectModel *model, int width, int height, bool second);
    static QStringList subtitleEntries(VyrEffectModel *model, int height);
    static QString joinFilters(const QStringList &filters);
    void writeAddedAudio(const MediaInfo &item, VyrEffectModel *model);

    // Script ending extras (vyrmavsscriptgenerator_trailers.cpp).
    bool addScrollingWaterMark();
    bool addTrailHeadTail(bool head);
    // The pattern files of the scrolling watermark in import order.
    static QStringList scrollingWaterMarkPatterns(int seconds, double frameRate);

    // Single-media scripts (vyrmavsscriptgenerator_single.cpp).
    // The segment's stretch: count frames from first, or (count 0) from
    // first to the item's end less dropped frames of its frame count; not
    // valid when it is empty, inverted or outside the item's used part.
    struct SegmentFrames
    {
        bool valid;
        int first;
        int count;
        int dropped;
    };
    // The segment's stretch: the item's used part less the head and tail trims.
    static SegmentFrames segmentFrames(const MediaInfo &item, double headMs, double tailMs,
                                       const VideoAudioInfo &info);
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
    // The timeline so far: the fractional frame position where the next
    // item starts, the pieces written (piece1, piece2, ...) that the ending
    // joins, whether length1/length2 may hold a transition's overlap, and
    // whether a transition's `middle` was written.
    double timelinePhase = 0;
    int pieces = 0;
    bool overlapCarried = false;
    bool middleWritten = false;
    // A watermark picture of this script could not be saved: the script
    // lacks a part it was asked for, which its result must say.
    bool pictureLost = false;
    // A line held a NUL or a lone surrogate, which no script text can carry:
    // a name there would be cut short or become another's.
    bool textLost = false;
};
