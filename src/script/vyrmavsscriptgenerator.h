// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "mediainfo.h"
#include "videoaudioinfo.h"
#include "vyrmavsscript_export.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class VyrEffectItemData;
class VyrEffectModel;
class VyrmTransParser;
class VyrmAVSScriptGeneratorPrivate;

// Writes AviSynth scripts for a host timeline and for single media items.
class VYRMAVSSCRIPT_EXPORT VyrmAVSScriptGenerator
{
public:
    // A fixed underlying type: the host may pass any int, and an unknown
    // kind of script must reach the ending as it is (to be refused there).
    enum GEN_TYPE : int
    {
        GEN_FULL = 0,
        GEN_TRANSITION = 1,
        GEN_TRANSITION_PLAIN = 2,
        GEN_PLAIN = 3,
        GEN_ITEM_EFFECTS = 4,
    };

    // The parser is borrowed and may be null (then no transition is valid).
    explicit VyrmAVSScriptGenerator(VyrmTransParser *parser);
    ~VyrmAVSScriptGenerator();
    VyrmAVSScriptGenerator(const VyrmAVSScriptGenerator &) = delete;
    VyrmAVSScriptGenerator &operator=(const VyrmAVSScriptGenerator &) = delete;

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

    // Index (cache) file names, shared with the index manager. The item form
    // is not const in the host's declaration, so it is not const here.
    QString makeCacheFile(const MediaInfo &item);
    QString makeCacheFile(const QString &key) const;
    static QString makeCacheFile(const QString &dir, const QString &key);
    static QString getAVSScriptGeneratorTempPath(const QString &baseDir, bool create);

    // The pattern directory, ending with "/": the host's bundle's
    // (<application dir>/../Resources/AVSScripts/Pattern/) unless
    // setPatternDirectory named another; without that folder, the installed
    // pattern files (a Linux package's share/vyrmavsscript1/Pattern/).
    QString getPrivateFilePath() const;
    // A pattern folder outside the bundle (an installed tree, a Linux
    // package) for every generator of the process; empty, the default, keeps
    // the bundle's. Not synchronised: set it before scripts are written.
    static void setPatternDirectory(const QString &dir);

    // Crop rectangle of the model's "Crop" item mapped between orientations.
    QRect changeRotateCropArea(VyrEffectModel *model, int rotation, int reference, QSize size);
    int changeRotateXCropArea(QRect r, QSize s);
    int changeRotateYCropArea(QRect r, QSize s);
    // Special-effect and colour entries of the filter list.
    QStringList processEffectAndBCS(QString variable, VyrEffectModel *model);

private:
    // Everything else the generator holds, and every writer behind these
    // operations, lives here, out of the interface.
    std::unique_ptr<VyrmAVSScriptGeneratorPrivate> d;
};
