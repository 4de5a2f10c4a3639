// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QString>

// dir with a separator at its end: "/" added unless it ends in "/" or "\"
// (the host's Windows-born names keep theirs). An empty dir becomes "/".
// The index manager's and the pattern folder's rules differ on purpose and
// say why where they stand.
QString withTrailingSeparator(const QString &dir);
