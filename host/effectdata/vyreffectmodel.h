// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vyreffectdata_export.h"
#include "vyreffectitemdata.h"

#include <QJsonObject>
#include <QMap>
#include <QPixmap>
#include <QString>

#include <memory>

// The host's effect model: named groups ("Audio", "Color", "Crop", "Effect",
// "Subtitle", "Transition", "Watermark"), each with one group item (index -1)
// whose children are the group's items (index 0..n-1).
//
// The operations that libvyrmavsscript calls are declared exactly as the
// host's own library declares them (qualifiers included: data, isCroped,
// getWatermark, getEmbededAudioID and getValidAudioEffectItem are not const
// there; "Croped" and "Embeded" are its spellings), because the library
// binds to them by mangled name. Everything else
// here (the builders) belongs to this stand-in only.
class VYREFFECTDATA_EXPORT VyrEffectModel
{
public:
    VyrEffectModel() = default;
    VyrEffectModel(const VyrEffectModel &) = delete;
    VyrEffectModel &operator=(const VyrEffectModel &) = delete;

    // A parameter of the group's own item; index is -1 for the group item.
    QVariant data(const QString &key, const QString &group, int index = -1);
    int childCount(const QString &group) const;
    VyrEffectItemData *getDataItem(const QString &group, int index) const;

    // Creates the group item when missing and returns it.
    VyrEffectItemData *group(const QString &name);

    // True when the Crop group item's rectangle (left, top, width, height;
    // a width or height of 0 or "source_val" is the full frame) does not
    // cover the whole width x height frame. False without a Crop item or for
    // an empty frame. The check state is the caller's business.
    bool isCroped(int width, int height);
    QPixmap getWatermark(int width, int height, bool first, bool second);

    int getEmbededAudioID();
    void setEmbededAudioID(int id) { embeddedAudioId = id; }
    // The audio-effect item when there is one and it is checked (state 2):
    // a switched-off effect is no effect to script.
    VyrEffectItemData *getValidAudioEffectItem();
    VyrEffectItemData *audioEffectItem(); // creates it when missing

private:
    QMap<QString, std::shared_ptr<VyrEffectItemData>> groups;
    std::shared_ptr<VyrEffectItemData> audioEffect;
    int embeddedAudioId = 0;
};
