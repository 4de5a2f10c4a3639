// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "vyrmcommandline.h"

#include "assscriptfiles_p.h"
#include "command.h"
#include "vyrmavsscriptutils.h"
#include "vyrmlog.h"
#include "vyrmprojectfile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <utility>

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
    // The parser keeps every value and value() answers with the last: a
    // second -o or --item would quietly replace the first.
    QStringList names = parser.optionNames();
    names.removeDuplicates();
    for (const QString &name : std::as_const(names)) {
        const QStringList values = parser.values(name);
        const QString shown = (name.size() == 1 ? QLatin1String("-") : QLatin1String("--")) + name;
        if (values.size() > 1) {
            error(shown + QLatin1String(" given twice (see --help)"), Command::BadUsage);
            return false;
        }
        if (values.size() == 1 && values.constFirst().isEmpty()) {
            error(shown + QLatin1String(" needs a value, not an empty one (see --help)"),
                  Command::BadUsage);
            return false;
        }
    }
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
    if (outputPath().isEmpty()) {
        error(QStringLiteral("-o OUT.avs is required (see --help)"), Command::BadUsage);
        return false;
    }
    if (QFileInfo(outputPath()).isDir()) {
        error(QLatin1String("-o ") + outputPath() + QLatin1String(": is a folder, not a script"),
              Command::BadUsage);
        return false;
    }
    return true;
}

int VyrmCommandLine::error(const QString &message, int code) const
{
    printLine(stderr, prefix + message);
    return code;
}

bool VyrmCommandLine::outputIsNoInput(const VyrmProjectFile &project) const
{
    const QString out = outputPath();
    if (isSameFile(out, positional())) {
        error(QLatin1String("-o ") + out + QLatin1String(": that is the project file"),
              Command::BadUsage);
        return false;
    }
    for (const QString &name : project.texts()) {
        if (!name.isEmpty() && isSameFile(out, name)) {
            error(QLatin1String("-o ") + out +
                      QLatin1String(": that is a file the project names (") + name +
                      QLatin1Char(')'),
                  Command::BadUsage);
            return false;
        }
    }
    return true;
}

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

bool VyrmCommandLine::isSameFile(const QString &a, const QString &b)
{
    // The restyler's own test, so that the tool refuses what the library would.
    return ::isSameFile(a, b);
}

int VyrmCommandLine::jobFailed() const
{
    return error(outputPath() + QLatin1String(": ") + libraryFailure() +
                     QLatin1String("; see the log ") + logFilePath(),
                 Command::JobFailed);
}

QString VyrmCommandLine::libraryFailure()
{
    const VyrmFailure failure = lastFailure();
    // Every failing call logs its cause; this is for one that did not.
    return failure == VyrmFailure::None ? QStringLiteral("the library reported a failure")
                                        : failureCause(failure);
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
