// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include <QString>

class QObject;

// Path of the indexing tool "makeidx" in the host's bundle; worked out once
// per process.
QString indexToolPath();

// Whether the calling thread can serve an index manager: it is the manager's
// own thread, and that is the application's thread or one inside its event
// loop.
bool indexThreadCanServe(const QObject *manager);
