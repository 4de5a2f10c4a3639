// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

#include "vyrfc_export.h"

#include <QString>
#include <QVariant>

// The host's preference store, reduced to what the library reads: an
// in-process map of values by key. The library calls value(key, default)
// exactly as declared here; how the store is reached (a static member) and
// the argument form (const references) are left open by the host's
// documentation and kept as they are. setValue and clear are the stand-in's.
class VYRFC_EXPORT VyrPref
{
public:
    static QVariant value(const QString &key, const QVariant &defaultValue = QVariant());
    static void setValue(const QString &key, const QVariant &value);
    static void clear();
};
