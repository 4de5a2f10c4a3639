// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the stand-in library vyreffectdata (its model draws with it);
// not exported, not installed.

#include <QPixmap>

class VyrEffectItemData;

// Draws the elements of a "Watermark" group (the children of its group item)
// into a transparent picture. Element keys (docs/effects.md):
//   "kind"     "image" or "text"; other elements are skipped
//   "image"    image file (image), used as written: a relative name is
//              relative to the working folder, in the CLI too
//   "text"     the text (text)
//   "x", "y"   top-left corner as a fraction of the frame's width and height
//   "width", "height"
//              image: box as fractions of the frame (one of them keeps the
//              image's aspect, neither draws it at its own pixel size);
//              text: "height" is the font's pixel size as a fraction of the
//              frame height (default 0.05)
//   "opacity"  0 to 1 (default 1)
//   "font", "color"
//              text: font family (default the application font) and colour
//              (default white)
// Internal to this stand-in (behind VyrEffectModel::getWatermark); not installed.
class VyrWatermarkRenderer
{
public:
    // VyrEffectModel::getWatermark(w, h, first, second) is render(group, w, h,
    // first, second). checkedOnly: true draws only the checked elements, false every element
    // (an editor preview of switched-off elements too). smooth: antialiased
    // text and smoothly scaled images; false draws them fast. The picture is
    // there whenever an element is selected, also one that draws nothing
    // (unreadable image, empty text, unknown kind), so any pair of flags
    // gives one when a checked element exists. Null when no element is
    // selected or the size is empty.
    static QPixmap render(const VyrEffectItemData *group, int width, int height, bool checkedOnly,
                          bool smooth);
};
