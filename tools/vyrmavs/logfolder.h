// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the command-line tool; not installed.

#include <QString>

// The folder of vyrmavs's log when --log-dir names none: one of this user's
// own, made 0700 when missing: $XDG_RUNTIME_DIR/vyrmavs, else the user's
// cache folder's vyrmavs/ ($XDG_CACHE_HOME, else ~/.cache), else
// <temporary folder>/vyrmavs-<uid>. Never a fixed name in a temporary folder
// that every user can write, where another user could hold the log first.
QString userLogFolder();
