// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyreffectitemdata.h"

QVariant VyrEffectItemData::data(int role) const
{
    return role == CheckStateRole ? QVariant(checkState) : QVariant();
}

QVariant VyrEffectItemData::data(const QString &key) const
{
    // The lookup tells a missing key from one stored with an invalid value, so a stored
    // "_checkstate" hides the checkState field whatever it holds.
    const auto it = parameters.constFind(key);
    if (it != parameters.constEnd())
        return it.value();
    // The host reports an item's own check state under this key as well.
    if (key == QLatin1String("_checkstate"))
        return checkState;
    return QVariant();
}

void VyrEffectItemData::setData(const QString &key, const QVariant &value)
{
    // A second value under the same key replaces the first.
    parameters.insert(key, value);
}

int VyrEffectItemData::childCount() const
{
    return children.size();
}

VyrEffectItemData *VyrEffectItemData::child(int index) const
{
    return index >= 0 && index < children.size() ? children.at(index).get() : nullptr;
}

VyrEffectItemData *VyrEffectItemData::appendChild()
{
    // Each child is its own heap object, so pointers returned earlier stay good when the vector
    // grows and moves its elements.
    children.append(std::make_shared<VyrEffectItemData>());
    return children.last().get();
}
