// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QVariant>

// Host property values read as numbers and switches. A fractional value is
// rounded as Qt 5 rounds it, half up (2.5 to 3, -2.5 to -2, -0.5 to 0), on
// every Qt version: Qt 6 rounds negative halves away from zero and calls any
// non-zero fraction true, which would move stored values.
class VyrmPropertyValue
{
public:
    // The value as an int; *ok as QVariant::toInt gives it.
    static int toInt(const QVariant &value, bool *ok = nullptr);
    // The value as a switch: a number is on when it rounds to non-zero.
    static bool toBool(const QVariant &value);
};
