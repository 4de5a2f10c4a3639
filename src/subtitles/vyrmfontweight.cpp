// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmfontweight.h"

#include <QtGlobal>

#include <iterator>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
namespace {
// Converts font weights between the Qt 5 and Qt 6 scales through one table that both directions
// search from the lightest entry up; on Qt 5 weights pass through unchanged.
struct NamedWeight
{
    int qt5;
    QFont::Weight qt6;
};
// Keep both columns ascending: each search stops at its first match.
constexpr NamedWeight kNamed[] = {
    {0, QFont::Thin},    {12, QFont::ExtraLight}, {25, QFont::Light},
    {50, QFont::Normal}, {57, QFont::Medium},     {63, QFont::DemiBold},
    {75, QFont::Bold},   {81, QFont::ExtraBold},  {87, QFont::Black}};
} // namespace

int VyrmFontWeight::of(const QFont &font)
{
    // Each named weight takes the band of 50 on either side of it.
    for (const NamedWeight &named : kNamed)
        if (font.weight() <= named.qt6 + 50)
            return named.qt5;
    // Weights above 950 lie past the last band and still read as Black, 87.
    return kNamed[std::size(kNamed) - 1].qt5;
}

void VyrmFontWeight::set(QFont &font, int weight)
{
    for (const NamedWeight &named : kNamed) {
        // Rounds up, not to the nearest: 51 becomes Medium, not Normal.
        if (weight <= named.qt5) {
            font.setWeight(named.qt6);
            return;
        }
    }
    // 88 to 99 end at Black too, so of() reads them back as 87.
    font.setWeight(kNamed[std::size(kNamed) - 1].qt6);
}
#else
int VyrmFontWeight::of(const QFont &font)
{
    return font.weight();
}

void VyrmFontWeight::set(QFont &font, int weight)
{
    font.setWeight(weight);
}
#endif
