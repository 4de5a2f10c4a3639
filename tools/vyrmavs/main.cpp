// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "command.h"
#include "logfolder.h"
#include "vyrmcommandline.h"

#include "vyrmasffmsindex.h"
#include "vyrmavsscriptgenerator.h"
#include "vyrmavsscriptutils.h"
#include "vyrmownfile.h"
#include "vyrmresultfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
std::vector<Command> &registry()
{
    static std::vector<Command> commands;
    return commands;
}

QtMessageHandler previousHandler = nullptr;

// A stopped program leaves no half-written result beside the last good one;
// the signal then ends it as it would have.
void removeTemporariesAndStop(int sig)
{
    VyrmResultFile::removeTemporaries();
    ::raise(sig);
}

void removeTemporariesOnStop()
{
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction action = {};
        // An ignored signal (nohup) stays ignored, a handler of its own
        // (a command's) stays in place.
        if (::sigaction(sig, nullptr, &action) != 0 || (action.sa_flags & SA_SIGINFO) ||
            action.sa_handler != SIG_DFL)
            continue;
        action.sa_handler = removeTemporariesAndStop;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(sig, &action, nullptr);
    }
}

// Without a login session Qt notes once that it has no runtime folder; that
// is no news to a command-line user and would break the one-line errors.
void quietRuntimeDirNotice(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        previousHandler(type, context, text);
}

const char kCommonHelp[] =
    "options of every command:\n"
    "  --log-dir DIR      folder of the library's log, which must be writable\n"
    "                     (default: this user's own, $XDG_RUNTIME_DIR/vyrmavs,\n"
    "                     else ~/.cache/vyrmavs, else /tmp/vyrmavs-UID)\n"
    "  --pattern-dir DIR  folder of the pattern files the scripts import; it must\n"
    "                     hold StandardHeader.pat (default: the installed patterns,\n"
    "                     else <program folder>/../Resources/AVSScripts/Pattern)\n"
    "  --makeidx PATH     the indexing tool (default: the installed makeidx, else\n"
    "                     makeidx beside the program)\n"
    "each of them at most once, with a value that is not empty\n";

void printUsage(FILE *to)
{
    VyrmCommandLine::printText(to,
                               QStringLiteral("usage: vyrmavs COMMAND [OPTIONS]\n\ncommands:\n"));
    for (const Command *c : Command::all())
        VyrmCommandLine::printLine(to, QStringLiteral("  %1 %2")
                                           .arg(QString::fromUtf8(c->name), -14)
                                           .arg(QString::fromUtf8(c->summary)));
    VyrmCommandLine::printText(
        to,
        QStringLiteral("\n'vyrmavs COMMAND --help' describes a command, with an example.\n"
                       "exit codes: 0 ok, 1 the job failed (one line on stderr says which file;\n"
                       "            the library's log has the details), 2 bad usage or project "
                       "file\n"
                       "\n") +
            QString::fromUtf8(kCommonHelp) +
            QStringLiteral("\n"
                           "example:\n"
                           "  vyrmavs timeline examples/showcase.json -o /tmp/showcase.avs\n"));
}

struct CommonOptions
{
    QString logDir;
    QString patternDir;
    QString makeidx;
    bool help = false;
};

// Takes the options every command has out of args (up to a "--"); false,
// with the error printed, for one without its value, with an empty one or
// given twice (the last would win unnoticed).
bool takeCommonOptions(QStringList &args, CommonOptions &options)
{
    const struct
    {
        const char *name;
        QString CommonOptions::*value;
    } known[] = {{"--log-dir", &CommonOptions::logDir},
                 {"--pattern-dir", &CommonOptions::patternDir},
                 {"--makeidx", &CommonOptions::makeidx}};
    QStringList seen;
    const auto take = [&](const QLatin1String &name, QString *field, const QString &value) {
        const auto fail = [&](const char *why) {
            VyrmCommandLine::printLine(stderr, QLatin1String("vyrmavs: ") + name +
                                                   QLatin1String(why) +
                                                   QLatin1String(" (see --help)"));
            return false;
        };
        if (seen.contains(name))
            return fail(" given twice");
        if (value.isEmpty())
            return fail(" needs a value, not an empty one");
        seen.append(name);
        *field = value;
        return true;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--"))
            break;
        options.help = options.help || a == QLatin1String("--help") || a == QLatin1String("-h");
        for (const auto &option : known) {
            const QLatin1String name(option.name);
            if (a == name) {
                if (i + 1 >= args.size()) {
                    VyrmCommandLine::printLine(stderr,
                                               QLatin1String("vyrmavs: missing value after '") +
                                                   name + QLatin1String("' (see --help)"));
                    return false;
                }
                if (!take(name, &(options.*option.value), args.at(i + 1)))
                    return false;
                args.erase(args.begin() + i, args.begin() + i + 2);
                --i;
                break;
            }
            if (a.startsWith(name + QLatin1Char('='))) {
                if (!take(name, &(options.*option.value), a.mid(name.size() + 1)))
                    return false;
                args.removeAt(i--);
                break;
            }
        }
    }
    return true;
}

// In the FHS layout the patterns and the tool are installed apart from the
// program; it finds them relative to its own folder when they are there.
QString installedBeside(const char *relative)
{
    if (!*relative)
        return QString();
    const QString path =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromUtf8(relative);
    return QFileInfo::exists(path) ? path : QString();
}

#ifndef VYRM_FHS_PATTERN_DIR
#define VYRM_FHS_PATTERN_DIR ""
#endif
#ifndef VYRM_FHS_MAKEIDX
#define VYRM_FHS_MAKEIDX ""
#endif

// Why the library could not write its log at path (it skips such a log
// without a word), or empty when it can. Probes as the log opens it:
// appending leaves an existing file as it is, and a missing one is created
// only by the first entry.
QString logProblem(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::lstat(name.constData(), &info) != 0) {
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        return ::access(folder.constData(), W_OK | X_OK) == 0
                   ? QString()
                   : QLatin1String("cannot be created (its folder is not writable)");
    }
    QFile probe;
    if (VyrmOwnFile::openForAppending(probe, path))
        return QString();
    return info.st_uid != ::geteuid()
               ? QLatin1String("belongs to another user and cannot be written")
               : QLatin1String("cannot be written");
}

// The default log's folder may be unwritable (no home, a closed temporary
// folder): say so once, and run the job all the same.
void reportUnwritableLog()
{
    const QString path = VyrmAvsScriptUtils::logFilePath();
    const QString problem = logProblem(path);
    if (problem.isEmpty())
        return;
    VyrmCommandLine::printLine(stderr, QLatin1String("vyrmavs: the log file ") + path +
                                           QLatin1Char(' ') + problem +
                                           QLatin1String("; nothing is logged (give --log-dir "
                                                         "DIR)"));
}
} // namespace

Command::Registration::Registration(const Command &command)
{
    registry().push_back(command);
}

const Command *Command::find(const QString &name)
{
    for (const Command &c : registry())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

QList<const Command *> Command::all()
{
    QList<const Command *> list;
    for (const Command &c : registry())
        list.append(&c);
    return list;
}

namespace {
// The command that argv names, its arguments checked as text; null, with
// *exitCode set and the reason printed, when there is none to run.
const Command *chooseCommand(int argc, char **argv, int *exitCode)
{
    *exitCode = Command::BadUsage;
    if (argc < 2) {
        printUsage(stderr);
        return nullptr;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printUsage(stdout);
        *exitCode = Command::Ok;
        return nullptr;
    }
    const Command *command = Command::find(name);
    if (!command) {
        VyrmCommandLine::printLine(stderr, QLatin1String("vyrmavs: unknown command '") + name +
                                               QLatin1String("' (see vyrmavs --help)"));
        return nullptr;
    }
    // A name that the locale's encoding cannot hold would be read with
    // U+FFFD in it: another file, and two such names the same one.
    for (int i = 2; i < argc; ++i) {
        const QString text = QString::fromLocal8Bit(argv[i]);
        if (text.toLocal8Bit() != QByteArray(argv[i])) {
            VyrmCommandLine::printLine(
                stderr, QStringLiteral("vyrmavs %1: argument %2 is not valid text in the "
                                       "locale's encoding (UTF-8 expected): ")
                                .arg(name)
                                .arg(i - 1) +
                            text);
            return nullptr;
        }
    }
    return command;
}

std::unique_ptr<QCoreApplication> makeApplication(const Command &command, int &argc, char **argv)
{
    if (!command.needsGui)
        return std::make_unique<QCoreApplication>(argc, argv);
    // Pictures need a GUI application; without a display use offscreen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previousHandler = qInstallMessageHandler(quietRuntimeDirNotice);
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
    return app;
}

// Takes the options every command has out of args and hands them to the
// library; false after a usage error.
bool applyCommonOptions(QStringList &args, CommonOptions &options)
{
    if (!takeCommonOptions(args, options))
        return false;
    const auto refuse = [](const QString &message) {
        VyrmCommandLine::printLine(stderr, QLatin1String("vyrmavs: ") + message);
        return false;
    };
    if (!options.logDir.isEmpty() && !QFileInfo(options.logDir).isDir())
        return refuse(QLatin1String("--log-dir is not a folder: ") + options.logDir);
    // Every script imports the standard header from this folder: without it
    // the script would name files that are not there and every transition
    // would become a cut.
    if (!options.patternDir.isEmpty() && !QFileInfo(options.patternDir).isDir())
        return refuse(QLatin1String("--pattern-dir is not a folder: ") + options.patternDir);
    if (!options.patternDir.isEmpty() &&
        !QFileInfo(options.patternDir + QLatin1String("/StandardHeader.pat")).isFile())
        return refuse(QLatin1String("--pattern-dir has no StandardHeader.pat: ") +
                      options.patternDir);
    if (options.patternDir.isEmpty())
        options.patternDir = installedBeside(VYRM_FHS_PATTERN_DIR);
    if (options.makeidx.isEmpty())
        options.makeidx = installedBeside(VYRM_FHS_MAKEIDX);
    VyrmAvsScriptUtils::setLogDirectory(options.logDir.isEmpty() ? userLogFolder()
                                                                 : options.logDir);
    // A log asked for by name that cannot be written is a usage error, not
    // a job that runs and records nothing.
    const QString problem =
        options.logDir.isEmpty() ? QString() : logProblem(VyrmAvsScriptUtils::logFilePath());
    if (!problem.isEmpty())
        return refuse(QLatin1String("--log-dir ") + options.logDir + QLatin1String(": the log ") +
                      VyrmAvsScriptUtils::logFilePath() + QLatin1Char(' ') + problem);
    VyrmAVSScriptGenerator::setPatternDirectory(options.patternDir);
    VyrmASFfmSIndex::setToolPath(options.makeidx);
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    int exitCode = Command::BadUsage;
    const Command *command = chooseCommand(argc, argv, &exitCode);
    if (!command)
        return exitCode;
    const std::unique_ptr<QCoreApplication> app = makeApplication(*command, argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.erase(args.begin(), args.begin() + 2);
    CommonOptions options;
    if (!applyCommonOptions(args, options))
        return Command::BadUsage;

    if (!options.help)
        reportUnwritableLog();
    removeTemporariesOnStop();
    const int code = command->run(args);
    if (options.help)
        VyrmCommandLine::printText(stdout, QLatin1String("\n") + QString::fromUtf8(kCommonHelp));
    return code;
}
