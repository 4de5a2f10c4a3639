#pragma once

#include "vyrmavsscriptgenerator.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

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

    // One line "vyrmavs NAME: message" on stderr; returns the exit code given.
    int error(const QString &message, int code) const;
    // The job ran and failed: says so and names the diagnostic log.
    int jobFailed() const;

    // The --type value; on false the bad value has been reported.
    bool genType(VyrmAVSScriptGenerator::GEN_TYPE *out) const;

    // The log that the library writes for this program.
    static QString logFilePath();

private:
    QString prefix;
};
