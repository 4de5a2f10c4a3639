// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyreffectmodel.h"

#include "vyrwatermarkrenderer.h"

#include <algorithm>
#include <cmath>

QVariant VyrEffectModel::data(const QString &key, const QString &group, int index)
{
    // An unknown group and an index out of range both end as a null item, so the caller gets an
    // invalid variant for either.
    const VyrEffectItemData *item = getDataItem(group, index);
    return item ? item->data(key) : QVariant();
}

int VyrEffectModel::childCount(const QString &group) const
{
    const VyrEffectItemData *item = getDataItem(group, -1);
    return item ? item->childCount() : 0;
}

VyrEffectItemData *VyrEffectModel::getDataItem(const QString &group, int index) const
{
    const auto it = groups.constFind(group);
    if (it == groups.constEnd())
        return nullptr;
    // Only -1 selects the group's own item; other negative indexes go to child(), which answers
    // null.
    return index == -1 ? it.value().get() : it.value()->child(index);
}

VyrEffectItemData *VyrEffectModel::group(const QString &name)
{
    // operator[] inserts a null pointer for a new name. It is filled at once, which lets
    // getDataItem dereference an entry it finds without a null check.
    auto &slot = groups[name];
    if (!slot)
        slot = std::make_shared<VyrEffectItemData>();
    return slot.get();
}

bool VyrEffectModel::isCroped(int width, int height)
{
    const VyrEffectItemData *crop = getDataItem(QStringLiteral("Crop"), -1);
    if (!crop || width <= 0 || height <= 0)
        return false;
    // A size of 0 (or "source_val", which reads as 0) is the full frame; 64-bit
    // sums because the values come from outside. A fraction rounds half up on
    // every Qt version, as Qt 5 rounds it (Qt 6 takes -0.5 to -1).
    const auto value = [crop](const char *key) -> qint64 {
        const QVariant v = crop->data(QLatin1String(key));
        // Only values stored as double are rounded here. Text goes through toInt, which gives 0
        // when it is not a whole number.
        if (v.userType() != QMetaType::Double)
            return v.toInt();
        const double d = std::floor(v.toDouble() + 0.5);
        // The clamp comes before the cast because converting a double outside the target's range
        // is undefined. NaN and infinity read as 0.
        return std::isfinite(d) ? qint64(std::clamp(d, -2147483648.0, 2147483647.0)) : 0;
    };
    const qint64 left = value("crop_left");
    const qint64 top = value("crop_top");
    const qint64 w = value("crop_width") == 0 ? width : value("crop_width");
    const qint64 h = value("crop_height") == 0 ? height : value("crop_height");
    // For a 1920x1080 frame, left -10 with width 1920 ends at 1910 and so counts as cropped; left
    // -10 with width 1930 ends at 1920 and, with full height, does not.
    const bool coversFrame = left <= 0 && top <= 0 && left + w >= width && top + h >= height;
    return !coversFrame;
}

QPixmap VyrEffectModel::getWatermark(int width, int height, bool first, bool second)
{
    return VyrWatermarkRenderer::render(getDataItem(QStringLiteral("Watermark"), -1), width, height,
                                        first, second);
}

VyrEffectItemData *VyrEffectModel::getValidAudioEffectItem()
{
    // A state of 1 gives null here, just as 0 does.
    return audioEffect && audioEffect->checkState == 2 ? audioEffect.get() : nullptr;
}

int VyrEffectModel::getEmbededAudioID()
{
    return embeddedAudioId;
}

VyrEffectItemData *VyrEffectModel::audioEffectItem()
{
    if (!audioEffect)
        audioEffect = std::make_shared<VyrEffectItemData>();
    return audioEffect.get();
}
