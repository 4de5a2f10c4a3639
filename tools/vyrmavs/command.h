// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the command-line tool; not installed.

#include <QStringList>

// A subcommand of vyrmavs. Each lives in its own <name>command.cpp and
// registers itself with a static Command::Registration.
struct Command
{
    enum ExitCode
    {
        Ok = 0,
        JobFailed = 1,
        BadUsage = 2
    };

    const char *name;
    const char *summary;
    // Script commands may render pictures; the others run without a GUI.
    bool needsGui;
    // args excludes the program and command names.
    int (*run)(const QStringList &args);

    struct Registration
    {
        explicit Registration(const Command &command);
    };

    static const Command *find(const QString &name);
    static QList<const Command *> all();
};
