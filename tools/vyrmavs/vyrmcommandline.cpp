#include "vyrmcommandline.h"

#include "command.h"
#include "vyrmavsscriptutils.h"

#include <cstdio>

namespace {
struct TypeName
{
    const char *name;
    VyrmAVSScriptGenerator::GEN_TYPE type;
};
const TypeName kTypes[] = {
    {"full", VyrmAVSScriptGenerator::GEN_FULL},
    {"transition", VyrmAVSScriptGenerator::GEN_TRANSITION},
    {"transition-plain", VyrmAVSScriptGenerator::GEN_TRANSITION_PLAIN},
    {"plain", VyrmAVSScriptGenerator::GEN_PLAIN},
    {"item-effects", VyrmAVSScriptGenerator::GEN_ITEM_EFFECTS},
};
} // namespace

VyrmCommandLine::VyrmCommandLine(const char *name)
    : output({QStringLiteral("o"), QStringLiteral("output")}, QString(), QStringLiteral("OUT")),
      type(QStringLiteral("type"), QString(), QStringLiteral("KIND"), QStringLiteral("full")),
      cacheDir(QStringLiteral("cache-dir"), QString(), QStringLiteral("DIR")),
      help({QStringLiteral("h"), QStringLiteral("help")}, QString()),
      prefix(QLatin1String("vyrmavs ") + QLatin1String(name) + QLatin1String(": "))
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(output);
    parser.addOption(type);
    parser.addOption(cacheDir);
    parser.addOption(help);
}

bool VyrmCommandLine::parse(const QStringList &args)
{
    if (!parser.parse(QStringList(QStringLiteral("vyrmavs")) + args)) {
        error(parser.errorText(), Command::BadUsage);
        return false;
    }
    if (parser.isSet(help))
        return true;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) {
        error(positional.isEmpty()
                  ? QStringLiteral("missing the project file (see --help)")
                  : QLatin1String("unexpected argument '") + positional.at(1) + QLatin1Char('\''),
              Command::BadUsage);
        return false;
    }
    return true;
}

bool VyrmCommandLine::requireOutput() const
{
    if (!outputPath().isEmpty())
        return true;
    error(QStringLiteral("-o OUT.avs is required (see --help)"), Command::BadUsage);
    return false;
}

int VyrmCommandLine::error(const QString &message, int code) const
{
    std::fprintf(stderr, "%s\n", (prefix + message).toLocal8Bit().constData());
    return code;
}

int VyrmCommandLine::jobFailed() const
{
    return error(outputPath() +
                     QLatin1String(": the script generator reported a failure; see the log ") +
                     logFilePath(),
                 Command::JobFailed);
}

bool VyrmCommandLine::genType(VyrmAVSScriptGenerator::GEN_TYPE *out) const
{
    const QString value = parser.value(type);
    for (const TypeName &t : kTypes) {
        if (value == QLatin1String(t.name)) {
            *out = t.type;
            return true;
        }
    }
    error(QLatin1String("--type ") + value +
              QLatin1String(": expected full, transition, transition-plain, plain or item-effects"),
          Command::BadUsage);
    return false;
}

QString VyrmCommandLine::logFilePath()
{
    return VyrmAvsScriptUtils::logFilePath();
}
