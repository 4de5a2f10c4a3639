// vyrmavs index: indexes media files through the index listener and waits on
// the event loop until every file has been reported.
#include "command.h"

#include "vyrmasffmsindex.h"
#include "vyrmasffmsindexlistener.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

const char kUsage[] =
    "usage: vyrmavs index FILE... --dir DIR [--parallel N] [--priority low|normal|high]\n";
const char kHelp[] =
    "Makes the index file of every FILE in the index directory DIR with the bundle's\n"
    "makeidx and waits until all are done. The index file name is made from the path\n"
    "text as given: pass the same text that the project's items carry.\n"
    "  --dir DIR        index directory (must exist); its version file is checked first\n"
    "  --parallel N     runs at a time (default 2; 0 runs only high priority, negative\n"
    "                   means no limit)\n"
    "  --priority P     low (default), normal or high; high passes the parallel limit\n"
    "Shows files done of total on a terminal. Exit 0 when every file has a valid index,\n"
    "1 when one has not (one line per file on stderr), 2 for bad usage.\n"
    "example: vyrmavs index /media/a.mp4 /media/b.mov --dir /tmp/idx --parallel 4\n";

// The host object that waits for its files.
class IndexWaiter : public QObject
{
    Q_OBJECT
public:
    QEventLoop *loop = nullptr;
public slots:
    void endWaiting()
    {
        if (loop)
            loop->quit();
    }
};

int usageError(const char *message, const QString &argument)
{
    std::fprintf(stderr, "vyrmavs index: %s%s\n%s", message, qUtf8Printable(argument), kUsage);
    return Command::BadUsage;
}

bool priorityOf(const QString &text, VyrmASFfmSIndex::IndexTaskPriority &priority)
{
    if (text == QLatin1String("low"))
        priority = VyrmASFfmSIndex::LowPriority;
    else if (text == QLatin1String("normal"))
        priority = VyrmASFfmSIndex::NormalPriority;
    else if (text == QLatin1String("high"))
        priority = VyrmASFfmSIndex::HighPriority;
    else
        return false;
    return true;
}

int runIndex(const QStringList &args)
{
    QStringList files;
    QString dir;
    bool haveDir = false;
    int parallel = 2;
    auto priority = VyrmASFfmSIndex::LowPriority;
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (optionsEnded || !a.startsWith(QLatin1String("--"))) {
            files.append(a);
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (a == QLatin1String("--help")) {
            std::printf("%s%s", kUsage, kHelp);
            return Command::Ok;
        }
        const bool takesValue = a == QLatin1String("--dir") || a == QLatin1String("--parallel") ||
                                a == QLatin1String("--priority");
        if (!takesValue)
            return usageError("unknown option ", a);
        if (i + 1 >= args.size())
            return usageError("missing value after ", a);
        const QString value = args.at(++i);
        if (a == QLatin1String("--dir")) {
            dir = value;
            haveDir = true;
        } else if (a == QLatin1String("--parallel")) {
            bool ok = false;
            parallel = value.toInt(&ok);
            if (!ok)
                return usageError("--parallel needs an integer: ", value);
        } else if (!priorityOf(value, priority)) {
            return usageError("--priority must be low, normal or high: ", value);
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
        std::fprintf(stderr, "vyrmavs index: the indexing tool is missing: %s\n",
                     qUtf8Printable(indexToolPath()));
        return Command::JobFailed;
    }
    files.removeDuplicates(); // a second equal entry would never be reported

    VyrmASFfmSIndexListener *listener = VyrmASFfmSIndexListener::instance();
    VyrmASFfmSIndex *index = listener->indexObject();
    index->setIndexFileDir(dir);
    if (index->toolVersion() <= 0) {
        std::fprintf(stderr, "vyrmavs index: the indexing tool did not report its version: %s\n",
                     qUtf8Printable(indexToolPath()));
        return Command::JobFailed;
    }
    index->setMaxParallelTaskNum(parallel);

    QEventLoop loop;
    IndexWaiter waiter;
    waiter.loop = &loop;
    const bool terminal = isatty(STDERR_FILENO) == 1;
    const int total = files.size();
    int shown = -1;
    // Failed starts and crashes report no end to waiters: the queue and the
    // running table say when everything is over.
    auto check = [&] {
        const QStringList queued = index->queuedFiles();
        const QStringList running = index->runningFiles();
        int done = 0;
        for (const QString &file : qAsConst(files))
            done += !queued.contains(file) && !running.contains(file) ? 1 : 0;
        if (terminal && done != shown) {
            std::fprintf(stderr, "\rindexed %d of %d", done, total);
            std::fflush(stderr);
            shown = done;
        }
        if (done == total)
            loop.quit();
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    QObject::connect(index, &VyrmASFfmSIndex::processFinished, &loop, check, Qt::QueuedConnection);
    listener->add(&waiter, files);
    if (priority != VyrmASFfmSIndex::LowPriority)
        listener->changeTaskPriority(&waiter, priority);
    poll.start(50);
    check();
    if (shown != total || !terminal)
        loop.exec();
    poll.stop();
    listener->remove(&waiter);
    if (terminal)
        std::fprintf(stderr, "\n");

    int failed = 0;
    for (const QString &file : qAsConst(files)) {
        if (index->isFinished(file))
            continue;
        ++failed;
        std::fprintf(stderr, "vyrmavs index: %s: %s\n", qUtf8Printable(file),
                     QFileInfo::exists(file) ? "no valid index was made" : "no such file");
    }
    return failed ? Command::JobFailed : Command::Ok;
}

const Command::Registration registration({"index", "index media files into an index directory",
                                          false, runIndex});

} // namespace

#include "indexcommand.moc"
