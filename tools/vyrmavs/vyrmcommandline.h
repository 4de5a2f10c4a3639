// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the command-line tool; not installed.

#include "vyrmavsscriptgenerator.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdio>

class VyrmProjectFile;

// Help lines of the script commands' shared options and exit codes, so each
// command's --help says the same of them.
#define VYRM_HELP_OUTPUT "  -o, --output OUT.avs  the script to write (replaced when it exists)\n"
#define VYRM_HELP_TYPE                                                                             \
    "  --type KIND           full (default), transition, transition-plain, plain\n"                \
    "                        or item-effects\n"
#define VYRM_HELP_CACHE_DIR                                                                        \
    "  --cache-dir DIR       folder of the index files, as given to vyrmavs index --dir;\n"        \
    "                        must exist (watermark pictures go into its avs_temp/);\n"             \
    "                        default: the temporary folder\n"
#define VYRM_HELP_EXIT_CODES                                                                       \
    "exit codes: 0 written, 1 the generator reported a failure (see the log),\n"                   \
    "            2 bad usage or project file\n"

// What the script commands share: their options, the kind of script, the
// project file and the report of a failed job.
class VyrmCommandLine
{
public:
    // name is the command's name, used as the prefix of every message.
    explicit VyrmCommandLine(const char *name);

    QCommandLineParser parser;
    const QCommandLineOption output;
    const QCommandLineOption type;
    const QCommandLineOption cacheDir;
    const QCommandLineOption help;

    // Parses args (without program and command names) expecting exactly one
    // positional argument; on false a usage error has been printed.
    bool parse(const QStringList &args);
    QString positional() const { return parser.positionalArguments().value(0); }
    QString outputPath() const { return parser.value(output); }
    QString cacheDirectory() const { return parser.value(cacheDir); }
    // -o with a script name; on false its absence has been reported.
    bool requireOutput() const;

    // One line "vyrmavs NAME: message" on stderr; returns the exit code given.
    int error(const QString &message, int code) const;
    // The job ran and failed: names the script, the library's cause and the
    // diagnostic log.
    int jobFailed() const;
    // The library's cause of the call that just failed on this thread.
    static QString libraryFailure();

    // False, with a usage error printed, when -o names the project file or
    // a file the project names (a media file the script reads): writing the
    // script would destroy its own input.
    bool outputIsNoInput(const VyrmProjectFile &project) const;

    // The --type value; on false the bad value has been reported.
    bool genType(VyrmAVSScriptGenerator::GEN_TYPE *out) const;

    // The log that the library writes for this program.
    static QString logFilePath();

    // Writes one line in UTF-8: control characters (a line feed or a
    // terminal code in a file name) are shown escaped, never sent raw. Every
    // message of the program goes through this.
    static void printLine(FILE *to, const QString &line);
    // Text of several lines (a --help text), each through printLine; the
    // newline that ends the last line is its own.
    static void printText(FILE *to, const QString &text);
    // A counter that a terminal shows in place: a carriage return and the
    // text, no newline; printLine(to, QString()) ends it.
    static void printProgress(FILE *to, const QString &text);
    static QString escaped(const QString &text);

    // The same file under another spelling (./, a link, a hard link).
    static bool isSameFile(const QString &a, const QString &b);

private:
    QString prefix;
};
