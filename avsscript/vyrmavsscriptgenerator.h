#pragma once

#include "mediainfo.h"
#include "videoaudioinfo.h"
#include "vyrmavsscript_export.h"

#include <QFile>
#include <QString>
#include <QVector>

class VyrEffectModel;
class VyrmTransParser;

// Writes AviSynth scripts for a host timeline and for single media items.
class VYRMAVSSCRIPT_EXPORT VyrmAVSScriptGenerator
{
public:
    enum GEN_TYPE {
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

    // Index (cache) file names, shared with the index manager.
    QString makeCacheFile(const MediaInfo &item) const;
    QString makeCacheFile(const QString &key) const;
    static QString makeCacheFile(const QString &dir, const QString &key);
    static QString getAVSScriptGeneratorTempPath(const QString &baseDir, bool create);

    // The pattern directory of the host's bundle, ending with "/".
    QString getPrivateFilePath() const;

private:
    VyrmTransParser *transParser;
    QFile scriptFile;
    VideoAudioInfo settings;
    QString cacheDir;
    bool nextIsClipA = true;
    bool hasItems = false;
    bool finalStarted = false;
};
