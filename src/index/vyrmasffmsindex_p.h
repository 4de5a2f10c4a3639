// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include "vyrmfailures_p.h"

#include <QString>

class QObject;
class VyrmASFfmSIndex;

// Path of the indexing tool "makeidx" in the host's bundle; worked out once
// per process.
QString indexToolPath();

// Whether the calling thread can serve an index manager: it is the manager's
// own thread, and that is the application's thread or one inside its event
// loop.
bool indexThreadCanServe(const QObject *manager);

// What keeps the indexing tool from writing an index file at a path, where
// the library can tell: a path longer than the system takes (with room for
// the tool's temporary name beside it), or a name already held by a folder,
// a link or anything else that is not a regular file (the tool refuses those).
enum class IndexPathProblem
{
    None,
    TooLong,
    NameTaken
};
IndexPathProblem indexPathProblem(const QString &indexFile);

// Why index's last request for file made no valid index (dropped, or its run
// failed); None when nothing failed or the file was never asked for.
VyrmFailure indexFileFailure(const VyrmASFfmSIndex *index, const QString &file);
