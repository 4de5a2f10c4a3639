// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vyreffectdata_export.h"

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

// One item of an effect group: a check state, a name and parameters, with
// sub-items (a group's own item holds the group's items as children).
class VYREFFECTDATA_EXPORT VyrEffectItemData
{
public:
    enum
    {
        CheckStateRole = 10
    };

    VyrEffectItemData() = default;
    VyrEffectItemData(const VyrEffectItemData &) = delete;
    VyrEffectItemData &operator=(const VyrEffectItemData &) = delete;

    // Role 10 gives the check state; other roles give an invalid variant.
    QVariant data(int role) const;
    // A parameter; "_checkstate" falls back to the check state when not set.
    QVariant data(const QString &key) const;
    void setData(const QString &key, const QVariant &value);

    int childCount() const;
    VyrEffectItemData *child(int index) const; // null when out of range
    VyrEffectItemData *appendChild();

    int checkState = 0; // 2 is switched on
    QString effectName;
    QMap<QString, QVariant> parameters;

private:
    QVector<std::shared_ptr<VyrEffectItemData>> children;
};
