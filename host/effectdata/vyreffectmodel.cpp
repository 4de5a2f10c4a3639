#include "vyreffectmodel.h"

#include "vyrwatermarkrenderer.h"

QVariant VyrEffectModel::data(const QString &key, const QString &group, int index) const
{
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
    return index == -1 ? it.value().get() : it.value()->child(index);
}

VyrEffectItemData *VyrEffectModel::group(const QString &name)
{
    auto &slot = groups[name];
    if (!slot)
        slot = std::make_shared<VyrEffectItemData>();
    return slot.get();
}

bool VyrEffectModel::isCroped(int, int) const
{
    return false; // filled in with the stand-in's crop rules
}

QPixmap VyrEffectModel::getWatermark(int width, int height, bool first, bool second) const
{
    return VyrWatermarkRenderer::render(getDataItem(QStringLiteral("Watermark"), -1), width,
                                        height, first, second);
}

VyrEffectItemData *VyrEffectModel::getValidAudioEffectItem() const
{
    return audioEffect.get();
}

VyrEffectItemData *VyrEffectModel::audioEffectItem()
{
    if (!audioEffect)
        audioEffect = std::make_shared<VyrEffectItemData>();
    return audioEffect.get();
}
