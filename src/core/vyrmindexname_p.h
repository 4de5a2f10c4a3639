// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QString>

// The index file that names key's media in dir (dir ends with its
// separator). Scripts name it and the index manager writes it, so both take
// the name from here.
QString indexFileName(const QString &dir, const QString &key);
