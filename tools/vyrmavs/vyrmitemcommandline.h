// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the command-line tool; not installed.

#include "vyrmprojectfile.h"
#include "vyrmscriptcommandline.h"

// What the single-item commands (segment, direct, audio-effect) share on top
// of the script options: --item N, the project, and the checks before the job.
class VyrmItemCommandLine : public VyrmScriptCommandLine
{
public:
    // withType: whether --type belongs to the command.
    VyrmItemCommandLine(const char *name, const char *helpLines, bool withType);

    const QCommandLineOption item;
    VyrmProjectFile project;

    // Parses args, requires -o and --item, loads the project and finds the
    // item. On false the command ends with *exitCode (0 after --help or
    // --version, 2 after a usage or project error, already reported).
    bool prepare(const QStringList &args, int *exitCode);

    MediaInfo &mediaItem() { return project.items()[index]; }
    // A --head-ms style value: a finite number; false after reporting it.
    bool milliseconds(const QCommandLineOption &option, double *value) const;

private:
    int index = 0;
};
