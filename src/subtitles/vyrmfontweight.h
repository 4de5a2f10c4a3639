// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QFont>

// Font weight on Qt 5's scale from 0 to 99 (Normal 50, Medium 57, DemiBold
// 63, Bold 75), which the bold rule of style lines and the command line's
// --weight use on every Qt version. Qt 6 measures from 1 to 1000 (Normal 400,
// Bold 700); its weights map to Qt 5's named ones band by band.
class VyrmFontWeight
{
public:
    // A style is bold from this weight on: DemiBold and heavier, not Medium.
    static constexpr int kBold = 58;

    // font's weight on Qt 5's scale.
    static int of(const QFont &font);
    // Gives font a weight that of() reads as weight or, on Qt 6, as the named
    // weight at or above it (58 reads back as DemiBold, 63).
    static void set(QFont &font, int weight);
    static bool isBold(const QFont &font) { return of(font) >= kBold; }
};
