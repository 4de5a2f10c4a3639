// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QString>

// Path of the indexing tool "makeidx" in the host's bundle; worked out once
// per process.
QString indexToolPath();
