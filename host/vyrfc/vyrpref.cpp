// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrpref.h"

#include <QHash>

namespace {
// Built on the first call, so code running during static initialisation can use it too; value,
// setValue and clear all work on this one map.
QHash<QString, QVariant> &store()
{
    static QHash<QString, QVariant> values;
    return values;
}
} // namespace

QVariant VyrPref::value(const QString &key, const QVariant &defaultValue)
{
    return store().value(key, defaultValue);
}

void VyrPref::setValue(const QString &key, const QVariant &value)
{
    store().insert(key, value);
}

void VyrPref::clear()
{
    store().clear();
}
