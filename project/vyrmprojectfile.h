// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the command-line tool (vyrmavscli), its tests, benchmarks and
// fuzz targets; not installed.

#include "mediainfo.h"
#include "videoaudioinfo.h"
#include "vyreffectmodel.h"
#include "vyrmtransparser.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class VyrJsonReader;

// A project file of the command-line tool: the timeline's items, the joints
// between them, the whole-timeline model, the output settings, the
// transition table and the preferences, read from JSON. The effect models
// belong to this object; the records point at them.
//
// File names are kept exactly as written: scripts name them byte for byte
// and the index command must see the same text to find the same index file,
// so relative names are relative to the working directory of whoever runs
// the script.
class VyrmProjectFile
{
public:
    // Project files are small; anything larger is refused before parsing.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    VyrmProjectFile() = default;
    VyrmProjectFile(const VyrmProjectFile &) = delete;
    VyrmProjectFile &operator=(const VyrmProjectFile &) = delete;

    // Reads the file; on false errorString() holds one line naming the file
    // and the JSON path at fault. Preferences reach VyrPref only when the
    // whole file was read.
    bool load(const QString &path);
    // The same from a JSON text.
    bool loadJson(const QByteArray &json);
    QString errorString() const { return error; }

    QVector<MediaInfo> &items() { return mediaItems; }
    // One entry per neighbouring pair of items (null for a cut); joints the
    // file leaves out at the end are cuts.
    QVector<VyrEffectModel *> &joints() { return jointModels; }
    VyrEffectModel *finalModel() const { return finalEffects; }
    VideoAudioInfo &output() { return settings; }
    VyrmTransParser &transParser() { return *parser; }
    // Every text in the file, file names among them.
    const QStringList &texts() const { return allTexts; }

    // Reads an --item value: a decimal index of an existing item. On false
    // message names the value and the number of items.
    bool itemIndex(const QString &text, int *index, QString *message) const;

private:
    // The steps of loadJson; on false the fault is in json (or error).
    bool read(const QByteArray &json);
    VyrEffectModel *newModel();
    bool readItems(VyrJsonReader &json, const QJsonObject &top);
    bool readJoints(VyrJsonReader &json, const QJsonObject &top);
    bool readFinal(VyrJsonReader &json, const QJsonObject &top);
    bool readTransitions(VyrJsonReader &json, const QJsonObject &top);
    bool readPreferences(VyrJsonReader &json, const QJsonObject &top,
                         QMap<QString, QVariant> *preferences);

    QString error;
    QStringList allTexts;
    QVector<MediaInfo> mediaItems;
    QVector<VyrEffectModel *> jointModels;
    VyrEffectModel *finalEffects = nullptr;
    VideoAudioInfo settings;
    std::unique_ptr<VyrmTransParser> parser = std::make_unique<VyrmTransParser>();
    std::vector<std::unique_ptr<VyrEffectModel>> models;
};
