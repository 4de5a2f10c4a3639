// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrminstalldirs_p.h"

// Only this file is compiled with the places, so that another prefix
// rebuilds nothing else.
QString installedPatternFolder()
{
    return QStringLiteral(VYRM_INSTALLED_PATTERN_DIR "/");
}

QString installedToolPath()
{
    return QStringLiteral(VYRM_INSTALLED_MAKEIDX);
}
