// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QColor>
#include <QString>

// colour as ASS and AviSynth's subtitle filters write it: AABBGGRR in
// lowercase hex, the alpha inverted (00 is opaque). Every writer of that
// form calls this.
QString assColorText(const QColor &colour);
