// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Index runs and their owner, with real child processes throughout (vyrmavs,
// the fake tool, makeidx): a command stopped by a signal at a random moment
// or short of descriptors, a manager deleted from its own report, calls from
// threads that cannot serve a manager, runs asked to end. This process is a
// subreaper, so a run that outlives its vyrmavs becomes our child and is seen.
#include "tst_ffmsindex_common.h"
#include "vyrmasffmsindex.h"
#include "vyrmasffmsindexlistener.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <random>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ffmsindextest;
using TestArgs::L;

namespace {

// What the listener calls once a waiting object's files are reported.
class Waiter : public QObject
{
    Q_OBJECT
public:
    std::function<void()> onEnd;
    int ended = 0;
public Q_SLOTS:
    void endWaiting()
    {
        ++ended;
        if (onEnd)
            onEnd();
    }
};

// Our children that are runs of a tool (the fake one and makeidx share the
// name), those adopted from a vyrmavs that did not outlive them included.
// Ended ones do not count; with reap, the adopted ones are reaped here (our
// own QProcess children are Qt's to reap).
QList<int> survivors(bool reap)
{
    QList<int> alive;
    for (const ChildProcess &child : childProcesses()) {
        if (child.name != "makeidx")
            continue;
        if (child.state != 'Z')
            alive.append(child.pid);
        else if (reap)
            waitpid(child.pid, nullptr, WNOHANG);
    }
    return alive;
}

// The pids of the tool's index runs in its call log.
QList<int> loggedRuns(const QString &log)
{
    QList<int> pids;
    for (const QByteArray &line : readFile(log).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 2)
            pids.append(fields.first().toInt());
    }
    return pids;
}

// Names and sizes of the files in dir.
QMap<QString, qint64> listing(const QString &dir)
{
    QMap<QString, qint64> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        files.insert(it.fileName(), it.fileInfo().size());
    }
    return files;
}

// Source names whose index names differ: characters whose low nibbles are 1
// to f, one per digit of the number in base 15.
QString sourceName(int i)
{
    static const char kDigits[] = "123456789JKLMNO";
    QString name;
    for (int n = i, d = 0; d < 4; ++d, n /= 15)
        name.prepend(QLatin1Char(kDigits[n % 15]));
    return name;
}

// The index files in dir.
int indexFiles(const QString &dir)
{
    return int(QDir(dir).entryList({QStringLiteral("*.ffindex")}, QDir::Files).size());
}

// count sources that index well.
QStringList goodSources(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(QStringLiteral("good"));
    return words;
}

// vyrmavs index under an open-file limit, as "sh -c 'ulimit -n N; exec ...'"
// (the shell is replaced, so the pid is vyrmavs').
QStringList limitedCommand(int limit, const QStringList &command)
{
    return QStringList{QStringLiteral("-c"), QStringLiteral("ulimit -n \"$0\" && exec \"$@\""),
                       QString::number(limit)} +
           command;
}

const char kLogWrongThread[] = "vyrmasffmsindex(612)";

} // namespace

class TestIndexProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void wrongThread_data();
    void wrongThread();
    void commandStopped_data();
    void commandStopped();
    void descriptorLimit_data();
    void descriptorLimit();
    void deletedFromOwnReport_data();
    void deletedFromOwnReport();
    void runsAskedToEnd_data();
    void runsAskedToEnd();

private:
    QString fakeTool() const
    {
        return QCoreApplication::applicationDirPath() + QLatin1String("/makeidx");
    }
    QStringList sources(const QString &dir, const QStringList &words);
    void waitNoChildren();
    QProcessEnvironment environment(const QString &log, int delayMs) const;

    QTemporaryDir work;
    int row = 0;
};

void TestIndexProcess::initTestCase()
{
    QVERIFY(work.isValid());
    QVERIFY(prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
    qputenv("FAKEIDX_LOG", QFile::encodeName(work.filePath(QStringLiteral("library.log"))));
}

void TestIndexProcess::init()
{
    ++row;
    TestTmpDir::clearLogs();
}

void TestIndexProcess::cleanup()
{
    // What a failed row left: our own descendants, ended so that none waits
    // forever after this program.
    for (int pid : survivors(true))
        ::kill(pid, SIGKILL);
    QVERIFY(QTest::qWaitFor([] { return survivors(true).isEmpty(); }, 2000));
}

QStringList TestIndexProcess::sources(const QString &dir, const QStringList &words)
{
    QDir().mkpath(dir);
    QStringList files;
    for (int i = 0; i < words.size(); ++i) {
        files.append(QDir(dir).filePath(sourceName(i) + QLatin1String(".src")));
        if (!writeFile(files.last(), words.at(i).toLatin1() + '\n'))
            return QStringList();
    }
    return files;
}

void TestIndexProcess::waitNoChildren()
{
    const bool gone = QTest::qWaitFor([] { return survivors(false).isEmpty(); }, 5000);
    QVERIFY2(gone, "a run outlived its manager");
}

QProcessEnvironment TestIndexProcess::environment(const QString &log, int delayMs) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FAKEIDX_LOG"), log);
    env.insert(QStringLiteral("FAKEIDX_INDEX_DELAY_MS"), QString::number(delayMs));
    return env;
}

// The first call of a manager from a thread that cannot serve it is refused
// with an entry; nothing runs. The process-wide listener first asked for by
// a worker still serves the application's thread afterwards (first row).
void TestIndexProcess::wrongThread_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("function");
    QTest::newRow("process-wide listener, first asked for by a pool worker")
        << "instance" << 0 << "vyrmasffmsindexlistener(58): in add";
    QTest::newRow("start from a pool worker") << "start" << 5 << "start";
    QTest::newRow("start of a list from a pool worker") << "startList" << 0 << "start";
    QTest::newRow("addTaskToList from a pool worker") << "addTaskToList" << 5 << "addTaskToList";
    QTest::newRow("changeTaskPriority from a pool worker")
        << "changeTaskPriority" << 5 << "changeTaskPriority";
    QTest::newRow("remove from a pool worker") << "remove" << 0 << "remove";
    QTest::newRow("clearAllTasks from a pool worker") << "clearAllTasks" << 0 << "clearAllTasks";
    QTest::newRow("makeIndex from a pool worker") << "makeIndex" << 0 << "makeIndex";
    QTest::newRow("a manager of a thread without an event loop") << "ownThread" << 5 << "start";
    QTest::newRow("listener add from a pool worker")
        << "listenerAdd" << 0 << "vyrmasffmsindexlistener(58): in add";
}

void TestIndexProcess::wrongThread()
{
    QFETCH(QString, call);
    QFETCH(int, expected);
    QFETCH(QString, function);
    const QString dir = work.filePath(QStringLiteral("thread%1").arg(row));
    const QStringList files = sources(dir + QLatin1String("/src"), {QStringLiteral("good")});
    QVERIFY(!files.isEmpty() && QDir().mkpath(dir + QLatin1String("/idx")));
    const QString log = work.filePath(QStringLiteral("library.log"));
    const int runsBefore = loggedRuns(log).size();

    if (call == QLatin1String("instance")) {
        // Must be the first use of instance() in this process.
        VyrmASFfmSIndexListener *listener = nullptr;
        Waiter early;
        QThreadPool::globalInstance()->start([&] {
            listener = VyrmASFfmSIndexListener::instance();
            listener->add(&early, files);
        });
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(listener);
        QVERIFY(!listener->item(&early));
        QVERIFY(TestTmpDir::readLog().contains(function.toLatin1()));
        QCOMPARE(listener->thread(), QCoreApplication::instance()->thread());
        // The application's thread is served.
        listener->indexObject()->setIndexFileDir(dir + QLatin1String("/idx"));
        Waiter waiter;
        listener->add(&waiter, files);
        QTRY_COMPARE_WITH_TIMEOUT(waiter.ended, 1, 10000);
        QVERIFY(listener->indexObject()->isFinished(files.first()));
        listener->remove(&waiter);
        return;
    }

    VyrmASFfmSIndex index;
    index.setIndexFileDir(dir + QLatin1String("/idx"));
    // Queued only, so that remove and changeTaskPriority have a task to touch.
    index.setMaxParallelTaskNum(0);
    if (call == QLatin1String("remove") || call == QLatin1String("changeTaskPriority") ||
        call == QLatin1String("clearAllTasks"))
        QCOMPARE(index.start(files.first()), 1);
    index.setMaxParallelTaskNum(2);
    TestTmpDir::clearLogs();
    VyrmASFfmSIndexListener listener;
    Waiter waiter;
    int result = -2;
    if (call == QLatin1String("listenerAdd"))
        listener.indexObject()->setIndexFileDir(dir + QLatin1String("/idx"));
    const std::function<void()> job = [&] {
        const QString &file = files.first();
        if (call == QLatin1String("start"))
            result = index.start(file, VyrmASFfmSIndex::HighPriority);
        else if (call == QLatin1String("startList"))
            result = index.start(files, VyrmASFfmSIndex::HighPriority);
        else if (call == QLatin1String("addTaskToList"))
            result = index.addTaskToList(file, VyrmASFfmSIndex::HighPriority, QStringList());
        else if (call == QLatin1String("changeTaskPriority"))
            result = index.changeTaskPriority(file, VyrmASFfmSIndex::HighPriority);
        else if (call == QLatin1String("remove"))
            result = index.remove(file);
        else if (call == QLatin1String("clearAllTasks"))
            result = index.clearAllTasks(true) ? 1 : 0;
        else if (call == QLatin1String("makeIndex")) {
            index.makeIndex(file, QStringList());
            result = 0;
        } else if (call == QLatin1String("listenerAdd")) {
            listener.add(&waiter, files);
            result = listener.item(&waiter) ? 1 : 0;
        } else if (call == QLatin1String("ownThread")) {
            VyrmASFfmSIndex own;
            own.setIndexFileDir(dir + QLatin1String("/idx"));
            result = own.start(file, VyrmASFfmSIndex::HighPriority);
        }
    };
    if (call == QLatin1String("ownThread")) {
        std::unique_ptr<QThread> thread(QThread::create(job));
        thread->start();
        QVERIFY(thread->wait(10000));
    } else {
        QThreadPool::globalInstance()->start(job);
        QThreadPool::globalInstance()->waitForDone();
    }
    QCOMPARE(result, expected);
    const QByteArray entry = function.contains(QLatin1Char('('))
                                 ? function.toLatin1()
                                 : kLogWrongThread + QByteArray(": in ") + function.toLatin1();
    QVERIFY2(TestTmpDir::readLog().contains(entry), TestTmpDir::readLog().constData());
    // Nothing ran, and what was queued stays queued.
    QTest::qWait(50);
    QCOMPARE(loggedRuns(log).size(), runsBefore);
    QVERIFY(index.runningFiles().isEmpty());
    if (call == QLatin1String("remove") || call == QLatin1String("changeTaskPriority") ||
        call == QLatin1String("clearAllTasks"))
        QCOMPARE(index.queuedFiles(), files);
}

// vyrmavs index stopped at a random moment while runs are going: it ends by
// the signal within the grace time, no run outlives it, nothing is written
// after it, and every index file there is complete.
void TestIndexProcess::commandStopped_data()
{
    QTest::addColumn<int>("sig");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("realTool");
    QTest::addColumn<bool>("inVersionQuery");
    QTest::newRow("SIGTERM, 1000 files, no parallel limit, ulimit -n 256")
        << int(SIGTERM) << 1000 << 256 << false << false;
    QTest::newRow("SIGINT, 1000 files, no parallel limit, ulimit -n 256")
        << int(SIGINT) << 1000 << 256 << false << false;
    QTest::newRow("SIGHUP, 200 files") << int(SIGHUP) << 200 << 1024 << false << false;
    QTest::newRow("SIGKILL, 200 files: the runs end with the program")
        << int(SIGKILL) << 200 << 1024 << false << false;
    QTest::newRow("SIGTERM, makeidx, 300 media files")
        << int(SIGTERM) << 300 << 1024 << true << false;
    QTest::newRow("SIGTERM while the version query hangs")
        << int(SIGTERM) << 3 << 1024 << false << true;
    QTest::newRow("SIGKILL while the version query hangs")
        << int(SIGKILL) << 3 << 1024 << false << true;
}

void TestIndexProcess::commandStopped()
{
    QFETCH(int, sig);
    QFETCH(int, count);
    QFETCH(int, limit);
    QFETCH(bool, realTool);
    QFETCH(bool, inVersionQuery);
    const QString dir = work.filePath(QStringLiteral("stop%1").arg(row));
    const QString versionHangs = dir + QLatin1String("/version-hangs");
    const QString idx = dir + QLatin1String("/idx");
    const QString log = dir + QLatin1String("/calls.log");
    QVERIFY(QDir().mkpath(idx));
    QStringList files;
    if (realTool) {
        QDir().mkpath(dir + QLatin1String("/src"));
        const QString clip = dir + QLatin1String("/clip.mp4");
        const ProgramRun made = runProgram(QStringLiteral("ffmpeg"),
                                           L("-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                             "testsrc=d=1:s=64x48:r=25", "-c:v", "mpeg4", clip));
        QVERIFY2(made.exitCode == 0, made.err.constData());
        for (int i = 0; i < count; ++i) {
            files.append(dir + QLatin1String("/src/") + sourceName(i) + QLatin1String(".mp4"));
            QVERIFY(QFile::copy(clip, files.last()));
        }
    } else {
        files = sources(dir + QLatin1String("/src"), QStringList(goodSources(count)));
        QCOMPARE(files.size(), count);
    }
    QStringList command = L(vyrmavsPath(), "index", files, "--dir", idx, "--log-dir", dir);
    command += realTool ? L("--parallel", "2") : L("--parallel", "-1", "--makeidx", fakeTool());

    QProcess vyrmavs;
    // Runs of the fake tool take 600 ms: an orphan would write its index
    // within the 700 ms watched after the end.
    QProcessEnvironment env = environment(log, realTool ? 0 : 600);
    if (inVersionQuery)
        env.insert(QStringLiteral("FAKEIDX_VERSION_HANG_ONCE"), versionHangs);
    vyrmavs.setProcessEnvironment(env);
    vyrmavs.start(QStringLiteral("sh"), limitedCommand(limit, command));
    QVERIFY(vyrmavs.waitForStarted());
    // A random moment once runs are going, the same for every build.
    std::mt19937 random(20270102u + uint(row));
    const int moment = int(random() % (realTool ? 200u : 400u));
    const bool going = QTest::qWaitFor(
        [&] {
            if (inVersionQuery)
                return QFileInfo::exists(versionHangs);
            return realTool ? !listing(idx).isEmpty() && listing(idx).size() > 1
                            : !loggedRuns(log).isEmpty();
        },
        20000);
    QVERIFY2(going, vyrmavs.readAllStandardError().constData());
    QTest::qWait(moment);
    const bool finishedFirst = vyrmavs.state() == QProcess::NotRunning;
    QElapsedTimer clock;
    clock.start();
    if (!finishedFirst)
        QCOMPARE(::kill(pid_t(vyrmavs.processId()), sig), 0);
    QVERIFY2(vyrmavs.waitForFinished(10000) || vyrmavs.state() == QProcess::NotRunning,
             qPrintable(vyrmavs.errorString()));
    const qint64 took = clock.elapsed();
    const QByteArray err = vyrmavs.readAllStandardError();
    qInfo("signal %d after %d ms of runs, %d runs started, %d index files, ended in %lld ms%s", sig,
          moment, int(loggedRuns(log).size()), int(indexFiles(idx)), took,
          finishedFirst ? " (had finished first)" : "");
    QVERIFY2(!err.contains("Cannot create pipe"), err.constData());
    if (!finishedFirst) {
        QCOMPARE(vyrmavs.exitStatus(), QProcess::CrashExit);
        QCOMPARE(vyrmavs.exitCode(), sig);
        QVERIFY2(took < 3000, qPrintable(QStringLiteral("took %1 ms").arg(took)));
    } else {
        QVERIFY(realTool);
    }
    // No run outlives the command (an orphan would now be our child, still
    // in its 600 ms), nothing is written afterwards, and what is there is
    // whole. Runs killed with the program end within a moment.
    const QMap<QString, qint64> atExit = listing(idx);
    const bool gone = QTest::qWaitFor([] { return survivors(true).isEmpty(); }, 200);
    QVERIFY2(gone,
             qPrintable(QStringLiteral("%1 runs outlived vyrmavs").arg(survivors(true).size())));
    QTest::qWait(500);
    QCOMPARE(listing(idx), atExit);
    // Judged by the tool that wrote them (the same version: nothing is emptied).
    VyrmASFfmSIndex::setToolPath(realTool ? QStringLiteral(VYRM_BIN_DIR "/makeidx") : QString());
    VyrmASFfmSIndex index;
    index.setIndexFileDir(idx);
    VyrmASFfmSIndex::setToolPath(QString());
    QSet<QString> names;
    for (const QString &file : std::as_const(files))
        names.insert(QFileInfo(index.createUniqueOutputFileName(file)).fileName());
    for (auto it = atExit.cbegin(); it != atExit.cend(); ++it) {
        if (it.key() == QLatin1String("indexversion.dat"))
            continue;
        QVERIFY2(names.contains(it.key()), qPrintable(QLatin1String("left behind: ") + it.key()));
    }
    for (const QString &file : std::as_const(files)) {
        const QString name = QFileInfo(index.createUniqueOutputFileName(file)).fileName();
        if (atExit.contains(name))
            QVERIFY2(index.isFinished(file),
                     qPrintable(QLatin1String("not a whole index: ") + name));
    }
}

// Many runs under a low open-file limit: every file is indexed, none fails
// for lack of descriptors. With none to spare at all the request is dropped
// with an entry, and the command says so.
void TestIndexProcess::descriptorLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<bool>("indexed");
    QTest::newRow("1000 files, no parallel limit, ulimit -n 128") << 1000 << 128 << "low" << true;
    QTest::newRow("300 files, high priority past the limit, ulimit -n 64")
        << 300 << 64 << "high" << true;
    QTest::newRow("no descriptor to spare") << 3 << 24 << "low" << false;
}

void TestIndexProcess::descriptorLimit()
{
    QFETCH(int, count);
    QFETCH(int, limit);
    QFETCH(QString, priority);
    QFETCH(bool, indexed);
    const QString dir = work.filePath(QStringLiteral("limit%1").arg(row));
    const QString idx = dir + QLatin1String("/idx");
    const QString log = dir + QLatin1String("/calls.log");
    QVERIFY(QDir().mkpath(idx));
    const QStringList files = sources(dir + QLatin1String("/src"), QStringList(goodSources(count)));
    QCOMPARE(files.size(), count);
    const QStringList command = L(vyrmavsPath(), "index", files, "--dir", idx, "--log-dir", dir,
                                  "--parallel", priority == QLatin1String("high") ? "0" : "-1",
                                  "--priority", priority, "--makeidx", fakeTool());
    QElapsedTimer clock;
    clock.start();
    const ProgramRun run = runProgram(QStringLiteral("sh"), limitedCommand(limit, command),
                                      QString(), 60000, environment(log, 0));
    qInfo("%d files under ulimit -n %d: exit %d in %lld ms", count, limit, run.exitCode,
          clock.elapsed());
    QVERIFY2(!run.err.contains("Cannot create pipe"), run.err.left(2000).constData());
    const QByteArray entries = readFile(dir + QLatin1String("/vyrmavs.1.log"));
    if (indexed) {
        QVERIFY2(run.exitCode == 0, run.err.left(2000).constData());
        QCOMPARE(listing(idx).size(), count + 1);
        QCOMPARE(entries, QByteArray());
    } else {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(entries.contains("vyrmasffmsindex(627): in makeIndex"), entries.constData());
        QCOMPARE(int(run.err.count("no valid index was made")), count);
    }
    QVERIFY(QTest::qWaitFor([] { return survivors(true).isEmpty(); }, 2000));
}

// A manager (or the listener that holds it) deleted by a receiver of its own
// report, with other runs going and queued: nothing is used after its
// deletion and its other runs end with it.
void TestIndexProcess::deletedFromOwnReport_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("how");
    const QStringList busy = L("good", "hang", "hang", "hang");
    QTest::newRow("delete on a good run's report") << busy << "delete";
    QTest::newRow("deleteLater on a good run's report") << busy << "deleteLater";
    QTest::newRow("delete on a failed run's report") << L("fail", "hang", "hang") << "delete";
    QTest::newRow("listener deleted from endWaiting") << busy << "listener";
}

void TestIndexProcess::deletedFromOwnReport()
{
    QFETCH(QStringList, words);
    QFETCH(QString, how);
    const QString dir = work.filePath(QStringLiteral("delete%1").arg(row));
    const QStringList files = sources(dir + QLatin1String("/src"), words);
    QVERIFY(!files.isEmpty() && QDir().mkpath(dir + QLatin1String("/idx")));
    int reports = 0;
    if (how == QLatin1String("listener")) {
        QPointer<VyrmASFfmSIndexListener> listener(new VyrmASFfmSIndexListener);
        listener->indexObject()->setIndexFileDir(dir + QLatin1String("/idx"));
        listener->indexObject()->setMaxParallelTaskNum(3);
        Waiter first;
        Waiter rest;
        first.onEnd = [&] { delete listener.data(); };
        connect(listener->indexObject(), &VyrmASFfmSIndex::processFinished, this,
                [&] { ++reports; });
        listener->add(&first, files.mid(0, 1));
        listener->add(&rest, files.mid(1));
        QTRY_VERIFY_WITH_TIMEOUT(listener.isNull(), 10000);
        QCOMPARE(first.ended, 1);
    } else {
        QPointer<VyrmASFfmSIndex> index(new VyrmASFfmSIndex);
        index->setIndexFileDir(dir + QLatin1String("/idx"));
        index->setMaxParallelTaskNum(3);
        connect(index.data(), &VyrmASFfmSIndex::processFinished, this, [&] {
            ++reports;
            if (how == QLatin1String("delete"))
                delete index.data();
            else
                index->deleteLater();
        });
        index->start(files, VyrmASFfmSIndex::NormalPriority);
        QTRY_VERIFY_WITH_TIMEOUT(index.isNull(), 10000);
    }
    QCOMPARE(reports, 1);
    // Deferred deletions run, and no report reaches anything deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(50);
    waitNoChildren();
}

// A run stopped by remove, clearAllTasks, the run time limit or the end of
// its manager is asked to end first: the tool removes its temporary file. A
// tool that ignores the request is killed after the grace time.
void TestIndexProcess::runsAskedToEnd_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("word");
    QTest::newRow("remove") << "remove"
                            << "hangtemp";
    QTest::newRow("clearAllTasks") << "clearAllTasks"
                                   << "hangtemp";
    QTest::newRow("run time limit") << "limit"
                                    << "hangtemp";
    QTest::newRow("manager destroyed") << "destroy"
                                       << "hangtemp";
    QTest::newRow("remove, SIGTERM ignored") << "remove"
                                             << "stubborn";
    QTest::newRow("manager destroyed, SIGTERM ignored") << "destroy"
                                                        << "stubborn";
}

void TestIndexProcess::runsAskedToEnd()
{
    QFETCH(QString, how);
    QFETCH(QString, word);
    const QString dir = work.filePath(QStringLiteral("end%1").arg(row));
    const QStringList files = sources(dir + QLatin1String("/src"), {word});
    const bool stubborn = word == QLatin1String("stubborn");
    QVERIFY(!files.isEmpty() && QDir().mkpath(dir + QLatin1String("/idx")));
    auto index = std::make_unique<VyrmASFfmSIndex>();
    index->setIndexFileDir(dir + QLatin1String("/idx"));
    const QString partial =
        index->createUniqueOutputFileName(files.first()) + QLatin1String(".partial");
    if (how == QLatin1String("limit"))
        index->setRunTimeLimit(1500);
    QCOMPARE(index->start(files.first()), 1);
    if (stubborn)
        QTRY_VERIFY_WITH_TIMEOUT(index->runningFiles().size() == 1 && !survivors(false).isEmpty(),
                                 10000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(partial), 10000);
    // Past the tool's start-up, so that it has set up its signals.
    QTest::qWait(stubborn ? 100 : 0);
    QElapsedTimer clock;
    clock.start();
    if (how == QLatin1String("remove"))
        QCOMPARE(index->remove(files.first()), 1);
    else if (how == QLatin1String("clearAllTasks"))
        index->clearAllTasks(true);
    else if (how == QLatin1String("destroy"))
        index.reset();
    waitNoChildren();
    qInfo("ended in %lld ms", clock.elapsed());
    QVERIFY2(!QFileInfo::exists(partial), "the tool got no chance to remove its temporary file");
    if (index)
        QVERIFY(QTest::qWaitFor([&] { return index->runningFiles().isEmpty(); }, 5000));
}

VYRM_TEST_MAIN(QCoreApplication, TestIndexProcess)
#include "tst_indexprocess.moc"
