#include "command.h"
#include "vyrmcommandline.h"

#include <QCoreApplication>
#include <QGuiApplication>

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

// Without a login session Qt notes once that it has no runtime folder; that
// is no news to a command-line user and would break the one-line errors.
void quietRuntimeDirNotice(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (!text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        previousHandler(type, context, text);
}

void printUsage(FILE *to)
{
    std::fprintf(to, "usage: vyrmavs COMMAND [OPTIONS]\n\ncommands:\n");
    for (const Command *c : Command::all())
        std::fprintf(to, "  %-14s %s\n", c->name, c->summary);
    std::fprintf(to, "\n'vyrmavs COMMAND --help' describes a command, with an example.\n"
                     "exit codes: 0 ok, 1 the job failed (one line on stderr says which file;\n"
                     "            the library's log has the details), 2 bad usage or project file\n"
                     "\n"
                     "example:\n"
                     "  vyrmavs timeline examples/showcase.json -o /tmp/showcase.avs\n");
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

int main(int argc, char **argv)
{
    if (argc < 2) {
        printUsage(stderr);
        return Command::BadUsage;
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printUsage(stdout);
        return Command::Ok;
    }
    const Command *command = Command::find(name);
    if (!command) {
        VyrmCommandLine::printLine(stderr, QLatin1String("vyrmavs: unknown command '") + name +
                                               QLatin1String("' (see vyrmavs --help)"));
        return Command::BadUsage;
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
            return Command::BadUsage;
        }
    }

    std::unique_ptr<QCoreApplication> app;
    if (command->needsGui) {
        // Pictures need a GUI application; without a display use offscreen.
        if (qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        previousHandler = qInstallMessageHandler(quietRuntimeDirNotice);
        app = std::make_unique<QGuiApplication>(argc, argv);
        qInstallMessageHandler(previousHandler);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList args = QCoreApplication::arguments();
    args.erase(args.begin(), args.begin() + 2);
    return command->run(args);
}
