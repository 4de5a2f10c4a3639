// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the library, its command-line tool and its tests; not installed.

#include "vyrmresultfile.h"

#include <QFile>
#include <QString>

// How opening a script's source and its rewritten copy went.
enum class AssScriptOpen
{
    Opened,
    // Refused, nothing touched: the source is missing,
    SourceMissing,
    // or the output is the source under another spelling (letter case,
    // "./", a symbolic or a hard link), which opening the output would empty
    // before it is read.
    IsSource,
    // The source is no regular file (a pipe or a device has no end to read
    // up to) or could not be opened.
    SourceUnreadable,
    // The output could not be opened.
    OutputNotOpened
};

// Opens source for reading and output for writing its new content, in that
// order; the output is not touched unless the source opened.
AssScriptOpen openScriptFiles(const QString &sourcePath, const QString &outputPath, QFile &source,
                              VyrmResultFile &output);

// The same file under another spelling: "./", a symbolic or a hard link.
bool isSameFile(const QString &a, const QString &b);
