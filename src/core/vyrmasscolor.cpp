// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmasscolor_p.h"

QString assColorText(const QColor &colour)
{
    QString text;
    text.reserve(8);
    // Opaque red gives 0, 0, 0 and 255, hence 000000ff; the padding keeps two digits for each
    // component.
    for (const int component : {255 - colour.alpha(), colour.blue(), colour.green(), colour.red()})
        text += QString::number(component, 16).rightJustified(2, QLatin1Char('0'));
    return text;
}
