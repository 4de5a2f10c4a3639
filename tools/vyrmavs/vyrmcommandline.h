// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#pragma once

// Internal to the command-line tool; not installed.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdio>

// The one parser of every command: a QCommandLineParser with the options
// every command has, one wording for what is wrong with a command line, and
// the one printer of the program's lines. A command adds its own options to
// `parser` before parse().
class VyrmCommandLine
{
public:
    // parse() returns this when the command should go on.
    static constexpr int Run = -1;

    // name prefixes every message; helpText is printed for -h and --help,
    // followed by the options every command has. operand names the
    // positional arguments in messages ("project file"); many: one or more
    // of them, else exactly one.
    VyrmCommandLine(const char *name, const char *helpLines, const char *operandName,
                    bool many = false);
    VyrmCommandLine(const VyrmCommandLine &) = delete;
    VyrmCommandLine &operator=(const VyrmCommandLine &) = delete;

    QCommandLineParser parser;
    const QCommandLineOption help;
    const QCommandLineOption version;

    // Parses args (without program and command names): "--" ends the
    // options, an option at most once and never with an empty value, the
    // positional arguments as the constructor says; then the options every
    // command has go to the library (processCommandLine). Returns Run, or
    // the exit code once the help, the version or a usage error is printed.
    int parse(const QStringList &args);
    QStringList positionalArguments() const { return parser.positionalArguments(); }
    QString positional() const { return positionalArguments().value(0); }

    // The options every command has (--log-dir, --pattern-dir, --makeidx and
    // the version), KCoreAddons' way: setupCommandLine adds them to a
    // parser, processCommandLine reads them from it once parsed, checks them
    // and hands them to the library; false after a usage error.
    static void setupCommandLine(QCommandLineParser *to);
    bool processCommandLine(const QCommandLineParser *parsed) const;
    // Their --help lines, with the log, the pattern folder and the tool
    // that the library uses when they are not given.
    static QString commonHelp();
    // "vyrmavs VERSION", the answer to --version.
    static QString versionLine();

    // The index folder, "--index-dir DIR", on every command that has one;
    // --cache-dir and --dir are its older names.
    static QCommandLineOption indexDirOption();

    // One line "vyrmavs NAME: message" on stderr; returns the exit code given.
    int error(const QString &message, int code) const;
    // The same with " (see --help)", bad usage.
    int usageError(const QString &message) const;
    // The library's cause of the call that just failed on this thread.
    static QString libraryFailure();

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

    // "--name", or "-n" for a one-letter name.
    static QString shownOption(const QString &name);

private:
    // What the parser found wrong, in the program's wording.
    QString parseError(const QStringList &args) const;
    bool checkValues() const;
    bool checkPositional() const;

    QString prefix;
    const char *helpText;
    QString operand;
    bool manyOperands;
};
