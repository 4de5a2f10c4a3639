// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "command.h"
#include "logfolder.h"
#include "vyrmcommandline.h"

#include "vyrmasffmsindex.h"
#include "vyrmavsscriptgenerator.h"
#include "vyrmavsscriptutils.h"
#include "vyrmlog.h"
#include "vyrmresultfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <memory>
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
            VyrmCommandLine::commonHelp() +
            QStringLiteral("\n"
                           "example:\n"
                           "  vyrmavs timeline examples/showcase.json -o /tmp/showcase.avs\n"));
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

// The program's own pattern folder, tool and log folder, before a command's
// --pattern-dir, --makeidx and --log-dir; an empty place keeps the library's.
void useInstalledDefaults()
{
    VyrmAVSScriptGenerator::setPatternDirectory(installedBeside(VYRM_FHS_PATTERN_DIR));
    VyrmASFfmSIndex::setToolPath(installedBeside(VYRM_FHS_MAKEIDX));
    VyrmAvsScriptUtils::setLogDirectory(userLogFolder());
}

// The overview; the defaults it names are asked of the library, which needs
// the application object for the program's folder.
int printOverview(int argc, char **argv, FILE *to, int code)
{
    const QCoreApplication app(argc, argv);
    useInstalledDefaults();
    printUsage(to);
    return code;
}

// On a shared /tmp the default log is the first user's file for everyone
// else, or the folder is not writable: the job runs all the same, and what
// the log could not take is said once after it.
void reportUnwrittenLog()
{
    const LogWriteProblem unwritten = takeLogWriteProblem();
    if (unwritten.path.isEmpty())
        return;
    VyrmCommandLine::printLine(stderr, QLatin1String("vyrmavs: the log file ") + unwritten.path +
                                           QLatin1Char(' ') + unwritten.problem +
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
        *exitCode = printOverview(argc, argv, stderr, Command::BadUsage);
        return nullptr;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        *exitCode = printOverview(argc, argv, stdout, Command::Ok);
        return nullptr;
    }
    if (name == QLatin1String("--version") || name == QLatin1String("-V")) {
        VyrmCommandLine::printLine(stdout, VyrmCommandLine::versionLine());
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

} // namespace

int main(int argc, char **argv)
{
    int exitCode = Command::BadUsage;
    const Command *command = chooseCommand(argc, argv, &exitCode);
    if (!command)
        return exitCode;
    const std::unique_ptr<QCoreApplication> app = makeApplication(*command, argc, argv);
    useInstalledDefaults();
    QStringList args = QCoreApplication::arguments();
    args.erase(args.begin(), args.begin() + 2);
    removeTemporariesOnStop();
    const int code = command->run(args);
    reportUnwrittenLog();
    return code;
}
