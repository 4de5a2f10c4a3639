// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyreffectmodeljson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The only group names read() accepts, compared exactly, case included. The message for an unknown
// group spells out the same names, so a change here has to be made there too.
const char *const kGroups[] = {"Audio",    "Color",      "Crop",     "Effect",
                               "Subtitle", "Transition", "Watermark"};

// Takes the check state from at most one of two keys. With neither present the item keeps the
// state it came with, which is 0 for a fresh item.
bool readCheckState(const QJsonObject &object, const QString &path, VyrEffectItemData &item,
                    VyrJsonReader &reader)
{
    const bool hasChecked = object.contains(QLatin1String("checked"));
    const bool hasState = object.contains(QLatin1String("checkState"));
    // The two could contradict each other, for example "checked": true with "checkState": 0, so
    // the pair is refused even when both agree.
    if (hasChecked && hasState)
        return reader.fail(VyrJsonReader::member(path, QStringLiteral("checkState")),
                           QStringLiteral("give either \"checked\" or \"checkState\""));
    if (hasChecked) {
        bool checked = false;
        if (!reader.toBool(object.value(QLatin1String("checked")),
                           VyrJsonReader::member(path, QStringLiteral("checked")), &checked))
            return false;
        // A bool reaches only the states 0 and 2; state 1 needs "checkState".
        item.checkState = checked ? 2 : 0;
    }
    if (hasState) {
        const QString at = VyrJsonReader::member(path, QStringLiteral("checkState"));
        int state = 0;
        if (!reader.toInt(object.value(QLatin1String("checkState")), at, &state))
            return false;
        if (state < 0 || state > 2)
            return reader.fail(at, QStringLiteral("expected 0, 1 or 2"));
        item.checkState = state;
    }
    return true;
}

// Stores the values under "data" as the item's parameters. Values stored before a fault stay in
// the item, so on false the caller has to discard what was filled.
bool readData(const QJsonObject &object, const QString &path, VyrEffectItemData &item,
              VyrJsonReader &reader)
{
    if (!object.contains(QLatin1String("data")))
        return true;
    const QString at = VyrJsonReader::member(path, QStringLiteral("data"));
    QJsonObject data;
    if (!reader.object(object.value(QLatin1String("data")), at, &data))
        return false;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        QVariant value;
        // Only scalars pass: a null, an array or an object as a value stops the load, reported
        // under a path such as groups.Crop.data.crop_left.
        if (!reader.toScalar(it.value(), VyrJsonReader::member(at, it.key()), &value))
            return false;
        item.setData(it.key(), value);
    }
    return true;
}

// Reads one item and, by recursion, its children straight into item. depth is 0 for a group's own
// item and for the audio effect, and grows by one per level. The keys are checked first, so a
// misspelt optional key is reported instead of passed over.
bool readItem(const QJsonValue &json, const QString &path, int depth, VyrEffectItemData &item,
              VyrJsonReader &reader)
{
    QJsonObject object;
    if (!reader.object(json, path, &object) ||
        !reader.onlyKeys(object, path, {"checked", "checkState", "name", "data", "items"}) ||
        !readCheckState(object, path, item, reader) || !readData(object, path, item, reader))
        return false;
    if (object.contains(QLatin1String("name")) &&
        !reader.toString(object.value(QLatin1String("name")),
                         VyrJsonReader::member(path, QStringLiteral("name")), &item.effectName))
        return false;
    if (!object.contains(QLatin1String("items")))
        return true;
    const QString at = VyrJsonReader::member(path, QStringLiteral("items"));
    const QJsonValue items = object.value(QLatin1String("items"));
    if (!items.isArray())
        return reader.fail(at, QStringLiteral("expected an array"));
    // Bounds the recursion. An item at depth 16 is still read, but an "items" key on it fails,
    // even when its array is empty.
    if (depth >= VyrEffectModelJson::MaxItemDepth)
        return reader.fail(at, QStringLiteral("items nested too deeply"));
    const QJsonArray array = items.toArray();
    // appendChild() runs before the child is read, so children keep the array's order and a faulty
    // one stays behind partly filled. Each is named by its position, as in groups.Audio.items[0].
    for (int i = 0; i < array.size(); ++i)
        if (!readItem(array.at(i), VyrJsonReader::element(at, i), depth + 1, *item.appendChild(),
                      reader))
            return false;
    return true;
}
} // namespace

// The model has to start empty because children are appended, never replaced. Every key is
// optional, so {} succeeds and changes nothing.
bool VyrEffectModelJson::read(const QJsonValue &json, const QString &path, VyrEffectModel &model,
                              VyrJsonReader &reader)
{
    QJsonObject object;
    if (!reader.object(json, path, &object) ||
        !reader.onlyKeys(object, path, {"embeddedAudioId", "groups", "audioEffect"}))
        return false;

    if (object.contains(QLatin1String("embeddedAudioId"))) {
        int id = 0;
        if (!reader.toInt(object.value(QLatin1String("embeddedAudioId")),
                          VyrJsonReader::member(path, QStringLiteral("embeddedAudioId")), &id))
            return false;
        model.setEmbededAudioID(id);
    }

    if (object.contains(QLatin1String("groups"))) {
        const QString at = VyrJsonReader::member(path, QStringLiteral("groups"));
        QJsonObject groups;
        if (!reader.object(object.value(QLatin1String("groups")), at, &groups))
            return false;
        for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
            bool known = false;
            for (const char *name : kGroups)
                known = known || it.key() == QLatin1String(name);
            const QString groupPath = VyrJsonReader::member(at, it.key());
            // Refused before model.group() is called, since that call creates the group it is
            // asked for.
            if (!known)
                return reader.fail(groupPath,
                                   QStringLiteral("unknown group (Audio, Color, Crop, Effect, "
                                                  "Subtitle, Transition or Watermark)"));
            if (!readItem(it.value(), groupPath, 0, *model.group(it.key()), reader))
                return false;
        }
    }

    if (object.contains(QLatin1String("audioEffect"))) {
        const QString at = VyrJsonReader::member(path, QStringLiteral("audioEffect"));
        QJsonObject effect;
        // Narrower than the keys readItem() accepts: without "items" in this list, an audio effect
        // cannot be given children.
        if (!reader.object(object.value(QLatin1String("audioEffect")), at, &effect) ||
            !reader.onlyKeys(effect, at, {"name", "checked", "checkState", "data"}))
            return false;
        if (!readItem(effect, at, 0, *model.audioEffectItem(), reader))
            return false;
    }
    return true;
}

std::unique_ptr<VyrEffectModel> VyrEffectModelJson::fromJson(const QByteArray &text, QString *error)
{
    QJsonDocument document;
    if (!VyrJsonReader::parseDocument(text, &document, error))
        return nullptr;
    VyrJsonReader reader;
    auto model = std::make_unique<VyrEffectModel>();
    // A top-level array is handed on as an array so that read() refuses it with "top level:
    // expected an object, found an array". Calling object() on such a document would give an empty
    // object, which loads as an empty model.
    const QJsonValue top =
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    if (!read(top, QString(), *model, reader)) {
        if (error)
            *error = reader.error();
        // The partly filled model is destroyed here, so a caller never sees it.
        return nullptr;
    }
    return model;
}
