// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the command-line tool; not installed.

#include <QString>
#include <QStringList>

#include <functional>

// What the index commands share: "FILE... --dir DIR" with "--" ending the
// options, the check that DIR is a directory and that the indexing tool
// exists (without it the version check would empty DIR for nothing).
class VyrmIndexCommandLine
{
public:
    // parse() returns this when the command should go on.
    static constexpr int Run = -1;

    // Takes the value of one of the command's own options; returns Run, or
    // the exit code after reporting the bad value with usageError().
    using OptionHandler = std::function<int(const QString &option, const QString &value)>;

    // name prefixes every message; help is printed for -h and --help.
    VyrmIndexCommandLine(const char *name, const char *help);

    // Parses args (without program and command names); valueOptions are the
    // command's own options, each followed by a value passed to handler in
    // order. Returns Run, or the exit code once help or an error is printed.
    int parse(const QStringList &args, const QStringList &valueOptions = QStringList(),
              const OptionHandler &handler = OptionHandler());

    QStringList files;
    QString dir;

    // "vyrmavs NAME: message argument (see --help)" on stderr; bad usage.
    int usageError(const char *message, const QString &argument) const;
    // "vyrmavs NAME: message" on stderr; the job failed.
    int failure(const QString &message) const;

private:
    QString prefix;
    const char *helpText;
};
