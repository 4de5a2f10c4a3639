#pragma once

#include "mediainfo.h"
#include "videoaudioinfo.h"
#include "vyrmavsscript_export.h"

#include <QFile>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class VyrEffectItemData;
class VyrEffectModel;
class VyrmTransParser;

// Writes AviSynth scripts for a host timeline and for single media items.
class VYRMAVSSCRIPT_EXPORT VyrmAVSScriptGenerator
{
public:
    enum GEN_TYPE
    {
        GEN_FULL = 0,
        GEN_TRANSITION = 1,
        GEN_TRANSITION_PLAIN = 2,
        GEN_PLAIN = 3,
        GEN_ITEM_EFFECTS = 4,
    };

    explicit VyrmAVSScriptGenerator(VyrmTransParser *parser);

    // Timeline script: items in order, joints[i] between item i and i+1
    // (null for a cut), the whole-timeline model (may be null).
    bool generateScript(QVector<MediaInfo> &items, QVector<VyrEffectModel *> &joints,
                        VyrEffectModel *finalModel, VideoAudioInfo &info, GEN_TYPE type,
                        QString scriptPath, QString cacheDir);

    // Segment script: a trimmed stretch of one item in the output format.
    bool generateScript(MediaInfo &item, double headMs, double tailMs, VideoAudioInfo &info,
                        GEN_TYPE type, QString scriptPath, QString cacheDir);
    // Direct media script: one item opened as it is.
    bool generateScript(MediaInfo &item, QString scriptPath, QString cacheDir);
    // Audio effect script: one audio item through the model's audio effect.
    bool generateScript(MediaInfo &item, VyrEffectModel *model, QString scriptPath,
                        QString cacheDir);

    // Index (cache) file names, shared with the index manager.
    QString makeCacheFile(const MediaInfo &item) const;
    QString makeCacheFile(const QString &key) const;
    static QString makeCacheFile(const QString &dir, const QString &key);
    static QString getAVSScriptGeneratorTempPath(const QString &baseDir, bool create);

    // The pattern directory of the host's bundle, ending with "/".
    QString getPrivateFilePath() const;

    // Crop rectangle of the model's "Crop" item mapped between orientations.
    QRect changeRotateCropArea(VyrEffectModel *model, int rotation, int reference, QSize size);
    int changeRotateXCropArea(QRect r, QSize s);
    int changeRotateYCropArea(QRect r, QSize s);
    // Special-effect and colour entries of the filter list.
    QStringList processEffectAndBCS(QString variable, VyrEffectModel *model);

private:
    // Frame and timeline driver (vyrmavsscriptgenerator.cpp).
    bool beginScript();
    bool endScript(GEN_TYPE type, VyrEffectModel *finalModel);
    void writeLine(const QString &text);

    // Item blocks (vyrmavsscriptgenerator_items.cpp).
    bool processMediaItem(GEN_TYPE type, MediaInfo *item);

    // Joints (vyrmavsscriptgenerator_joints.cpp).
    bool jointIsValid(VyrEffectModel *joint);
    bool processJointItem(VyrEffectModel *joint);

    // Effect pass (vyrmavsscriptgenerator_effects.cpp) and whole-timeline
    // effects (vyrmavsscriptgenerator_final.cpp).
    void processMediaEffectItems(MediaInfo *item, VyrEffectModel *model, int prefixNumber);
    bool processFinalEffectItems(GEN_TYPE type, VyrEffectModel *model);

    // Script ending extras (vyrmavsscriptgenerator_trailers.cpp).
    bool addScrollingWaterMark();
    bool addTrailHeadTail(bool head);
    // The pattern files of the scrolling watermark in import order.
    static QStringList scrollingWaterMarkPatterns(int seconds, double frameRate);

    // Single-media scripts (vyrmavsscriptgenerator_single.cpp).
    QString audioEffectScriptText(const MediaInfo &item, const VyrEffectItemData &effect);
    // SoX speed ratio of an "audio_speed_factor" percentage.
    static double soxSpeed(int factor);

    VyrmTransParser *transParser;
    QFile scriptFile;
    VideoAudioInfo settings;
    QString cacheDir;
    bool nextIsClipA = true;
    bool hasItems = false;
    bool finalStarted = false;
};
