// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmcommandline.h"

#include "assscriptfiles_p.h"
#include "command.h"
#include "vyrmasffmsindex.h"
#include "vyrmavsscript_version.h"
#include "vyrmavsscriptgenerator.h"
#include "vyrmavsscriptutils.h"
#include "vyrmlog.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <utility>

namespace {
const QLatin1String kLogDir("log-dir");
const QLatin1String kPatternDir("pattern-dir");
const QLatin1String kMakeidx("makeidx");

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

VyrmCommandLine::VyrmCommandLine(const char *name, const char *helpLines, const char *operandName,
                                 bool many)
    : help({QStringLiteral("h"), QStringLiteral("help")}, QString()),
      version({QStringLiteral("V"), QStringLiteral("version")}, QString()),
      prefix(QLatin1String("vyrmavs ") + QLatin1String(name) + QLatin1String(": ")),
      helpText(helpLines), operand(QLatin1String(operandName)), manyOperands(many)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(this->help);
    parser.addOption(version);
    setupCommandLine(&parser);
}

void VyrmCommandLine::setupCommandLine(QCommandLineParser *to)
{
    to->addOption(QCommandLineOption(kLogDir, QString(), QStringLiteral("DIR")));
    to->addOption(QCommandLineOption(kPatternDir, QString(), QStringLiteral("DIR")));
    to->addOption(QCommandLineOption(kMakeidx, QString(), QStringLiteral("PATH")));
}

bool VyrmCommandLine::processCommandLine(const QCommandLineParser *parsed) const
{
    const QString logDir = parsed->value(kLogDir);
    const QString patternDir = parsed->value(kPatternDir);
    const QString makeidx = parsed->value(kMakeidx);
    const auto refuse = [this](const QString &message) {
        error(message, Command::BadUsage);
        return false;
    };
    if (!logDir.isEmpty() && !QFileInfo(logDir).isDir())
        return refuse(QLatin1String("--log-dir is not a folder: ") + logDir);
    // Every script imports the standard header from this folder: without it
    // the script would name files that are not there and every transition
    // would become a cut.
    if (!patternDir.isEmpty() && !QFileInfo(patternDir).isDir())
        return refuse(QLatin1String("--pattern-dir is not a folder: ") + patternDir);
    if (!patternDir.isEmpty() &&
        !QFileInfo(patternDir + QLatin1String("/StandardHeader.pat")).isFile())
        return refuse(QLatin1String("--pattern-dir has no StandardHeader.pat: ") + patternDir);
    // Not given, the user's own folder (main) stays in place.
    if (!logDir.isEmpty())
        VyrmAvsScriptUtils::setLogDirectory(logDir);
    // A log asked for by name that cannot be written is a usage error, not
    // a job that runs and records nothing.
    const QString problem =
        logDir.isEmpty() ? QString() : logFileProblem(VyrmAvsScriptUtils::logFilePath());
    if (!problem.isEmpty())
        return refuse(QLatin1String("--log-dir ") + logDir + QLatin1String(": the log ") +
                      VyrmAvsScriptUtils::logFilePath() + QLatin1Char(' ') + problem);
    // Not given, the program's defaults (main) stay in place.
    if (!patternDir.isEmpty())
        VyrmAVSScriptGenerator::setPatternDirectory(patternDir);
    if (!makeidx.isEmpty())
        VyrmASFfmSIndex::setToolPath(makeidx);
    return true;
}

QString VyrmCommandLine::commonHelp()
{
    // Asked of the library, so that every layout (the bundle, an installed
    // tree) names what a job would use.
    const QString patterns = VyrmAVSScriptGenerator(nullptr).getPrivateFilePath();
    const QString tool = VyrmASFfmSIndex::toolPath();
    return QStringLiteral(
               "options of every command:\n"
               "  --log-dir DIR      folder of the library's log, which must be writable; the\n"
               "                     log without it, in a folder of this user's own\n"
               "                     ($XDG_RUNTIME_DIR/vyrmavs, else ~/.cache/vyrmavs, else\n"
               "                     /tmp/vyrmavs-UID):\n"
               "                     %3\n"
               "  --pattern-dir DIR  folder of the pattern files the scripts import; it must\n"
               "                     hold StandardHeader.pat; default:\n"
               "                     %1\n"
               "  --makeidx PATH     the indexing tool; default:\n"
               "                     %2\n"
               "  -V, --version      print the program's version\n"
               "  --                 ends the options: a file whose name starts with \"-\"\n"
               "                     follows it\n"
               "each option at most once, with a value that is not empty\n")
        .arg(patterns, tool, logFilePath());
}

QString VyrmCommandLine::versionLine()
{
    return QStringLiteral("vyrmavs " VYRMAVSSCRIPT_VERSION_STRING);
}

QCommandLineOption VyrmCommandLine::indexDirOption()
{
    // The script commands called it --cache-dir and the index commands
    // --dir; command lines written so keep working.
    return QCommandLineOption(
        {QStringLiteral("index-dir"), QStringLiteral("cache-dir"), QStringLiteral("dir")},
        QString(), QStringLiteral("DIR"));
}

int VyrmCommandLine::parse(const QStringList &args)
{
    if (!parser.parse(QStringList(QStringLiteral("vyrmavs")) + args))
        return usageError(parseError(args));
    if (parser.isSet(help)) {
        printText(stdout, QString::fromUtf8(helpText) + QLatin1Char('\n') + commonHelp());
        return Command::Ok;
    }
    if (parser.isSet(version)) {
        printLine(stdout, versionLine());
        return Command::Ok;
    }
    if (!checkValues() || !checkPositional() || !processCommandLine(&parser))
        return Command::BadUsage;
    return Run;
}

QString VyrmCommandLine::parseError(const QStringList &args) const
{
    // Qt names the argument in quotes; a missing value ends the parse, so
    // it is the error even when an unknown option came before it.
    const QString text = parser.errorText();
    const int open = text.indexOf(QLatin1Char('\''));
    const int close = text.lastIndexOf(QLatin1Char('\''));
    const QString argument =
        open >= 0 && close > open ? text.mid(open, close - open + 1) : QString();
    if (text.startsWith(QLatin1String("Missing value after ")) && !argument.isEmpty())
        return QLatin1String("missing value after ") + argument;
    if (text.startsWith(QLatin1String("Unexpected value after ")) && !argument.isEmpty())
        return argument + QLatin1String(" takes no value");
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return text;
    // As typed: "-take1.mp4" is read as the long option "take1.mp4".
    const QString name = unknown.constFirst();
    for (const QString &arg : args) {
        if (arg == QLatin1String("--"))
            break;
        const QString typed = arg.section(QLatin1Char('='), 0, 0);
        if (typed == QLatin1Char('-') + name || typed == QLatin1String("--") + name)
            return QLatin1String("unknown option ") + quoted(typed);
    }
    return QLatin1String("unknown option ") + quoted(shownOption(name));
}

bool VyrmCommandLine::checkValues() const
{
    // The parser keeps every value and value() answers with the last: a
    // second -o or --item would quietly replace the first.
    QStringList names = parser.optionNames();
    names.removeDuplicates();
    for (const QString &name : std::as_const(names)) {
        const QStringList values = parser.values(name);
        if (values.size() > 1) {
            usageError(shownOption(name) + QLatin1String(" given twice"));
            return false;
        }
        if (values.size() == 1 && values.constFirst().isEmpty()) {
            usageError(shownOption(name) + QLatin1String(" needs a value, not an empty one"));
            return false;
        }
    }
    return true;
}

bool VyrmCommandLine::checkPositional() const
{
    const QStringList given = positionalArguments();
    if (given.isEmpty()) {
        usageError(QLatin1String("missing the ") + operand);
        return false;
    }
    if (!manyOperands && given.size() > 1) {
        usageError(QLatin1String("unexpected argument ") + quoted(given.at(1)));
        return false;
    }
    // No file has it; it would be reported as "5 DIR/.ffindex".
    if (given.contains(QString())) {
        usageError(QLatin1String("an empty ") + operand + QLatin1String(" name"));
        return false;
    }
    return true;
}

QString VyrmCommandLine::shownOption(const QString &name)
{
    return (name.size() == 1 ? QLatin1String("-") : QLatin1String("--")) + name;
}

// Returns the code it was given, so a caller can report and leave in one statement.
int VyrmCommandLine::error(const QString &message, int code) const
{
    printLine(stderr, prefix + message);
    return code;
}

int VyrmCommandLine::usageError(const QString &message) const
{
    return error(message + QLatin1String(" (see --help)"), Command::BadUsage);
}

// Makes control characters visible, so a file name cannot break a line or send codes to the
// terminal.
QString VyrmCommandLine::escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\n')
            out += QLatin1String("\\n");
        else if (u == '\r')
            out += QLatin1String("\\r");
        else if (u == '\t')
            out += QLatin1String("\\t");
        else if (c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// A null character is escaped before the conversion, so it cannot cut the C string short.
void VyrmCommandLine::printLine(FILE *to, const QString &line)
{
    // UTF-8 whatever the locale, like everything else this program writes.
    std::fprintf(to, "%s\n", escaped(line).toUtf8().constData());
}

void VyrmCommandLine::printText(FILE *to, const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int count = text.endsWith(QLatin1Char('\n')) ? lines.size() - 1 : lines.size();
    for (int i = 0; i < count; ++i)
        printLine(to, lines.at(i));
}

void VyrmCommandLine::printProgress(FILE *to, const QString &text)
{
    std::fprintf(to, "\r%s", escaped(text).toUtf8().constData());
    std::fflush(to);
}

// Without the leading "::" the member would call itself without end.
bool VyrmCommandLine::isSameFile(const QString &a, const QString &b)
{
    // The restyler's own test, so that the tool refuses what the library would.
    return ::isSameFile(a, b);
}

QString VyrmCommandLine::libraryFailure()
{
    const VyrmFailure failure = lastFailure();
    // Every failing call logs its cause; this is for one that did not.
    return failure == VyrmFailure::None ? QStringLiteral("the library reported a failure")
                                        : failureCause(failure);
}

QString VyrmCommandLine::logFilePath()
{
    return VyrmAvsScriptUtils::logFilePath();
}
