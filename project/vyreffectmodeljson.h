// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal: the stand-in's JSON loading, a static library (vyreffectdatajson) for the
// command-line tool and the tests; not exported, not installed.

#include "vyreffectmodel.h"
#include "vyrjsonreader.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <memory>

// Builds effect models from JSON:
//   { "embeddedAudioId": 128,
//     "groups": { "Crop": { "checked": true, "data": { "crop_left": 10 } },
//                 "Audio": { "checked": true, "items": [ { "checked": true, "data": {} } ] } },
//     "audioEffect": { "name": "Audio_Echo", "checked": true, "data": {} } }
// "checked" true/false is check state 2/0, "checkState" gives any of 0..2
// (absent: 0); "name" is the item's effectName; "data" values keep their JSON
// type; "items" are the children. Group names are the seven of the host.
class VyrEffectModelJson
{
public:
    // Items inside items deeper than this are refused rather than followed.
    static constexpr int MaxItemDepth = 16;

    // Fills an empty model from json found at path; a fault is recorded in
    // reader and gives false.
    static bool read(const QJsonValue &json, const QString &path, VyrEffectModel &model,
                     VyrJsonReader &reader);

    // A whole model from a JSON text; null with error set on a fault.
    static std::unique_ptr<VyrEffectModel> fromJson(const QByteArray &text, QString *error);
};
