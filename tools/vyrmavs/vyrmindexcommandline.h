// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the command-line tool; not installed.

#include "vyrmcommandline.h"

// What the index commands share: "FILE... --index-dir DIR", the check that
// DIR is a folder and that the indexing tool exists (without it the version
// check would empty DIR for nothing).
class VyrmIndexCommandLine : public VyrmCommandLine
{
public:
    VyrmIndexCommandLine(const char *name, const char *helpLines);

    const QCommandLineOption indexDir;

    // Parses args (without program and command names); the command adds its
    // own options to parser first. Returns Run, or the exit code once help
    // or an error is printed.
    int parseFiles(const QStringList &args);

    QStringList files;
    QString dir;

    // "vyrmavs NAME: message" on stderr; the job failed.
    int failure(const QString &message) const;
};
