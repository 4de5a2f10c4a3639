// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

class VyrEffectModel;

// One media item of the host's timeline. The generator only reads it.
struct MediaInfo
{
    QMap<QString, QVariant> properties;
    QMap<QString, QVariant> dvdParams;
    VyrEffectModel *effectModel = nullptr; // borrowed, may be null
};
