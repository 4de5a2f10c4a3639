// vyrmavs state: the index manager's state code and index file of each file.
#include "command.h"

#include "vyrmasffmsindex.h"

#include <QFileInfo>

#include <cstdio>

namespace {

const char kUsage[] = "usage: vyrmavs state FILE... --dir DIR\n";
const char kHelp[] =
    "Prints one line per FILE: its state code and its index file's path, e.g.\n"
    "  3 /tmp/idx/1234.ffindex\n"
    "Codes: 3 a valid index exists, 5 not known (no valid index). The index\n"
    "directory's version file is checked first, as the host does, which empties the\n"
    "directory when the tool reports a new version.\n"
    "example: vyrmavs state /media/a.mp4 --dir /tmp/idx\n";

int usageError(const char *message, const QString &argument)
{
    std::fprintf(stderr, "vyrmavs state: %s%s\n%s", message, qUtf8Printable(argument), kUsage);
    return Command::BadUsage;
}

int runState(const QStringList &args)
{
    QStringList files;
    QString dir;
    bool haveDir = false;
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (optionsEnded || !a.startsWith(QLatin1String("--"))) {
            files.append(a);
        } else if (a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (a == QLatin1String("--help")) {
            std::printf("%s%s", kUsage, kHelp);
            return Command::Ok;
        } else if (a == QLatin1String("--dir")) {
            if (i + 1 >= args.size())
                return usageError("missing value after ", a);
            dir = args.at(++i);
            haveDir = true;
        } else {
            return usageError("unknown option ", a);
        }
    }
    if (files.isEmpty())
        return usageError("no FILE given", QString());
    if (!haveDir)
        return usageError("--dir DIR is required", QString());
    if (!QFileInfo(dir).isDir())
        return usageError("--dir is not a directory: ", dir);
    // Without a tool the version check would empty the directory for nothing.
    if (!QFileInfo::exists(indexToolPath())) {
        std::fprintf(stderr, "vyrmavs state: the indexing tool is missing: %s\n",
                     qUtf8Printable(indexToolPath()));
        return Command::JobFailed;
    }
    VyrmASFfmSIndex index;
    index.setIndexFileDir(dir);
    for (const QString &file : qAsConst(files))
        std::printf("%d %s\n", index.indexFileState(file),
                    qUtf8Printable(index.createUniqueOutputFileName(file)));
    return Command::Ok;
}

const Command::Registration registration({"state", "print the index state of media files", false,
                                          runState});

} // namespace
