// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// vyrmavs index: indexes media files through the index listener and waits on
// the event loop until every file has been reported.
#include "command.h"

#include "vyrmasffmsindex.h"
#include "vyrmasffmsindex_p.h"
#include "vyrmasffmsindexlistener.h"
#include "vyrmcommandline.h"
#include "vyrmindexcommandline.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

const char kHelp[] =
    "usage: vyrmavs index FILE... --index-dir DIR [--parallel N]\n"
    "                     [--priority low|normal|high] [--timeout S]\n"
    "\n"
    "Makes the index file of every FILE in the index directory DIR with makeidx\n"
    "(see --makeidx) and waits until all are done. The index file name is made\n"
    "from the path text as given: pass the same text that the project's items\n"
    "carry, from the same folder (the project's names are used as written).\n"
    "\n"
    "  --index-dir DIR  index directory (must exist); its version file is checked\n"
    "                   first; give the script commands the same --index-dir\n"
    "                   (--dir and --cache-dir are older names of it)\n"
    "  --parallel N     runs at a time (default 2; 0 runs only high priority,\n"
    "                   negative means no limit)\n"
    "  --priority P     low (default), normal or high; high passes the parallel limit\n"
    "  --timeout S      a run still going after S seconds is stopped and counts as\n"
    "                   failed (default 7200; 0 no limit)\n"
    "\n"
    "Shows files done of total on a terminal. SIGTERM, SIGINT and SIGHUP end every\n"
    "run first (no index is written after the command has ended), then the command\n"
    "ends by that signal.\n"
    "exit codes: 0 every file has a valid index, 1 a file has none (one line per file\n"
    "            on stderr) or the tool is missing, 2 bad usage\n"
    "\n"
    "example:\n"
    "  vyrmavs index /media/a.mp4 /media/b.mov --index-dir /tmp/idx --parallel 4\n"
    "  vyrmavs index --index-dir /tmp/idx -- -take1.mp4\n";

// The host object that waits for its files.
class IndexWaiter : public QObject
{
    Q_OBJECT
public:
    // Not owned: it points to the loop on the stack of indexAndWait(), and while it is null
    // endWaiting() does nothing.
    QEventLoop *loop = nullptr;
public Q_SLOTS:
    void endWaiting()
    {
        if (loop)
            loop->quit();
    }
};

// SIGTERM, SIGINT and SIGHUP end the wait instead of the program, so that the
// runs end with it: the handler only notes the signal and wakes the event
// loop through a pipe.
class StopSignals
{
public:
    StopSignals()
    {
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
            fds[0] = fds[1] = -1;
        writeEnd = fds[1];
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // A signal the caller ignores (nohup) stays ignored.
        for (int i = 0; i < kCount; ++i)
            if (sigaction(kSignals[i], nullptr, &previous[i]) == 0 &&
                previous[i].sa_handler != SIG_IGN)
                sigaction(kSignals[i], &action, nullptr);
    }
    ~StopSignals()
    {
        for (int i = 0; i < kCount; ++i)
            sigaction(kSignals[i], &previous[i], nullptr);
        writeEnd = -1;
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    int readEnd() const { return fds[0]; }
    static int caught() { return caughtSignal; }
    // Ends the program as the signal would have, now that the runs are over.
    static void raiseAgain()
    {
        const int sig = caughtSignal;
        signal(sig, SIG_DFL);
        raise(sig);
    }

private:
    static void onSignal(int sig)
    {
        const int savedErrno = errno;
        caughtSignal = sig;
        const char byte = 1;
        if (writeEnd >= 0 && write(writeEnd, &byte, 1) < 0) {
            // A full pipe has woken the loop already.
        }
        errno = savedErrno;
    }

    static constexpr int kCount = 3;
    static constexpr int kSignals[kCount] = {SIGTERM, SIGINT, SIGHUP};
    static volatile sig_atomic_t caughtSignal;
    static volatile sig_atomic_t writeEnd;
    int fds[2] = {-1, -1};
    struct sigaction previous[kCount] = {};
};

volatile sig_atomic_t StopSignals::caughtSignal = 0;
volatile sig_atomic_t StopSignals::writeEnd = -1;

// Matches the exact lower-case words; for other text it returns false and leaves priority as it
// was.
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

struct IndexOptions
{
    int parallel = 2;
    // -1 means the option was not given and the index object keeps its own limit; a given 0 is
    // passed on.
    int timeoutSeconds = -1;
    VyrmASFfmSIndex::IndexTaskPriority priority = VyrmASFfmSIndex::LowPriority;
};

// The command's own options; VyrmIndexCommandLine::Run, or the exit code.
int parseIndexArgs(VyrmIndexCommandLine &cli, const QStringList &args, IndexOptions &o)
{
    const QCommandLineOption parallel(QStringLiteral("parallel"), QString(), QStringLiteral("N"));
    const QCommandLineOption priority(QStringLiteral("priority"), QString(), QStringLiteral("P"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QString(), QStringLiteral("S"));
    cli.parser.addOptions({parallel, priority, timeout});
    const int code = cli.parseFiles(args);
    if (code != VyrmIndexCommandLine::Run)
        return code;
    bool ok = false;
    if (cli.parser.isSet(parallel)) {
        o.parallel = cli.parser.value(parallel).toInt(&ok);
        if (!ok)
            return cli.usageError(QLatin1String("--parallel needs an integer: ") +
                                  cli.parser.value(parallel));
    }
    if (cli.parser.isSet(timeout)) {
        o.timeoutSeconds = cli.parser.value(timeout).toInt(&ok);
        if (!ok || o.timeoutSeconds < 0 || o.timeoutSeconds > INT_MAX / 1000)
            return cli.usageError(QLatin1String("--timeout needs a number of seconds: ") +
                                  cli.parser.value(timeout));
    }
    if (cli.parser.isSet(priority) && !priorityOf(cli.parser.value(priority), o.priority))
        return cli.usageError(QLatin1String("--priority must be low, normal or high: ") +
                              cli.parser.value(priority));
    // Nothing but high priority would ever start: the command would wait forever.
    if (o.parallel == 0 && o.priority != VyrmASFfmSIndex::HighPriority)
        return cli.usageError(
            QStringLiteral("--parallel 0 starts only high-priority runs; add --priority high"));
    return VyrmIndexCommandLine::Run;
}

// Requests every file and runs the event loop until none of them is queued
// or running, or a stop signal came, with "indexed N of M" on a terminal.
void indexAndWait(VyrmASFfmSIndexListener *listener, VyrmASFfmSIndex *index,
                  const QStringList &files, VyrmASFfmSIndex::IndexTaskPriority priority,
                  const StopSignals &stop)
{
    QEventLoop loop;
    IndexWaiter waiter;
    waiter.loop = &loop;
    const bool terminal = isatty(STDERR_FILENO) == 1;
    const int total = files.size();
    int shown = -1;
    // Failed starts and crashes report no end to waiters: the queue and the
    // running table say when everything is over. The manager holds only
    // these files, so what it holds is what is left.
    auto check = [&] {
        const int done = total - index->queuedFiles().size() - index->runningFiles().size();
        if (terminal && done != shown) {
            VyrmCommandLine::printProgress(stderr,
                                           QStringLiteral("indexed %1 of %2").arg(done).arg(total));
            shown = done;
        }
        if (done == total)
            loop.quit();
    };
    // A report costs no look at the lists (that grows with the files); the
    // poll does it, and the last report at once.
    int reports = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    QObject::connect(
        index, &VyrmASFfmSIndex::processFinished, &loop,
        [&] {
            if (++reports >= total)
                check();
        },
        Qt::QueuedConnection);
    std::unique_ptr<QSocketNotifier> stopped;
    if (stop.readEnd() >= 0) {
        stopped = std::make_unique<QSocketNotifier>(stop.readEnd(), QSocketNotifier::Read);
        QObject::connect(stopped.get(), &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    }
    listener->add(&waiter, files);
    if (priority != VyrmASFfmSIndex::LowPriority)
        listener->changeTaskPriority(&waiter, priority);
    poll.start(50);
    check();
    if ((shown != total || !terminal) && !StopSignals::caught())
        loop.exec();
    poll.stop();
    listener->remove(&waiter);
    if (terminal)
        VyrmCommandLine::printLine(stderr, QString());
}

int runIndex(const QStringList &args)
{
    VyrmIndexCommandLine cli("index", kHelp);
    IndexOptions o;
    const int code = parseIndexArgs(cli, args, o);
    if (code != VyrmIndexCommandLine::Run)
        return code;
    QStringList &files = cli.files;
    files.removeDuplicates(); // a second equal entry would never be reported

    // The command's own listener, not the process-wide one: its end, when
    // this function returns, ends every run still going (a stop signal).
    auto listener = std::make_unique<VyrmASFfmSIndexListener>();
    VyrmASFfmSIndex *index = listener->indexObject();
    index->setIndexFileDir(cli.dir);
    if (index->toolVersion() <= 0)
        return cli.failure(indexToolPath() + QLatin1String(": ") +
                           VyrmCommandLine::libraryFailure());
    index->setMaxParallelTaskNum(o.parallel);
    if (o.timeoutSeconds >= 0)
        index->setRunTimeLimit(o.timeoutSeconds * 1000);
    {
        const StopSignals stop;
        indexAndWait(listener.get(), index, files, o.priority, stop);
        if (StopSignals::caught()) {
            listener.reset();
            StopSignals::raiseAgain();
        }
    }

    int failed = 0;
    for (const QString &file : std::as_const(files)) {
        if (index->isFinished(file))
            continue;
        ++failed;
        const VyrmFailure cause = indexFileFailure(index, file);
        // Every request that made no index has its cause; this is for one
        // that had none.
        cli.failure(file + QLatin1String(": ") +
                    (cause == VyrmFailure::None ? QStringLiteral("no valid index was made")
                                                : failureCause(cause)));
    }
    return failed ? Command::JobFailed : Command::Ok;
}

const Command::Registration registration({"index", "index media files into an index directory",
                                          false, runIndex});

} // namespace

#include "indexcommand.moc"
