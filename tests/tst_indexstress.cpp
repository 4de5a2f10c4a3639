// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The index queue under load with faults: real child processes of the fake
// tool, faults drawn from a fixed seed. VYRM_STRESS_FILES sets the number of
// files (200 by default; the benchmark command runs 1,000).
#include "tst_ffmsindex_common.h"
#include "vyrmasffmsindex.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

#include <malloc.h>
#include <random>
#include <signal.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define VYRM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VYRM_ASAN 1
#endif
#endif
#ifdef VYRM_ASAN
// From the sanitizer runtime; GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace ffmsindextest;

namespace {

// What the fake tool does with a source, by the source's first line, and
// what the test does to the file.
enum Fault
{
    Good,          // valid index, exit 0
    FailValid,     // valid index, exit 3
    Crash,         // abort
    Fail,          // no index, exit 3
    Short,         // 50-byte index
    Stale,         // index of another version
    Hang,          // partial index, then waits: removed once seen running
    DeletedSource, // source deleted while queued
    Dropped,       // removed while queued
};

const char *const kWords[] = {"good",  "failvalid", "crash", "fail", "short",
                              "stale", "hang",      "good",  "good"};

// Live heap bytes: what the program holds, not what the allocator keeps.
qint64 liveHeap()
{
#ifdef VYRM_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

// Children of this process that still exist (zombies included), by pid.
QList<int> childPids()
{
    QList<int> pids;
    for (const ChildProcess &child : childProcesses())
        pids.append(child.pid);
    return pids;
}

} // namespace

class TestIndexStress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void faultsUnderLoad();

private:
    // Index file names keep only the non-zero nibbles of a path, so "s1" and
    // "s10" would share one; these names use characters whose low nibbles
    // are 1 to f, one per digit of the file number in base 15.
    QString sourceOf(int i) const
    {
        static const char kDigits[] = "123456789JKLMNO";
        QString name;
        for (int n = i, d = 0; d < 4; ++d, n /= 15)
            name.prepend(QLatin1Char(kDigits[n % 15]));
        return sources.filePath(name + QLatin1String(".src"));
    }
    int numberOf(const QString &file) const { return numbers.value(file, -1); }
    bool writeSource(int i) { return writeFile(sourceOf(i), QByteArray(kWords[faults[i]]) + '\n'); }
    // What the host does while it waits: removes hung runs (after asking to
    // move them, which a running file refuses) and moves queued files.
    void hostTick(VyrmASFfmSIndex &index);
    void checkNoChildren(const char *when);

    QTemporaryDir sources;
    QTemporaryDir indexes;
    QString logPath;
    int count = 200;
    QVector<Fault> faults;
    QHash<QString, int> numbers;
    std::mt19937 random{20240917u};
    QStringList tickErrors;
};

void TestIndexStress::initTestCase()
{
    QVERIFY(sources.isValid() && indexes.isValid());
    const QByteArray size = qgetenv("VYRM_STRESS_FILES");
    if (!size.isEmpty())
        count = qMax(20, size.toInt());
    logPath = sources.filePath(QStringLiteral("calls.log"));
    qputenv("FAKEIDX_LOG", QFile::encodeName(logPath));
    // Weights: most runs end well, every fault is common enough to meet
    // every other one in the same run.
    std::discrete_distribution<int> pick({40, 5, 8, 8, 8, 8, 6, 6, 6});
    for (int i = 0; i < count; ++i) {
        faults.append(Fault(pick(random)));
        numbers.insert(sourceOf(i), i);
        QVERIFY(writeSource(i));
    }
}

void TestIndexStress::hostTick(VyrmASFfmSIndex &index)
{
    const QStringList running = index.runningFiles();
    for (const QString &file : running) {
        const int i = numberOf(file);
        if (i < 0 || faults[i] != Hang)
            continue;
        if (index.changeTaskPriority(file, VyrmASFfmSIndex::HighPriority) != -1)
            tickErrors.append(file + QLatin1String(": a running file moved"));
        if (index.remove(file) != 1)
            tickErrors.append(file + QLatin1String(": not removed"));
    }
    const QStringList queued = index.queuedFiles();
    if (!queued.isEmpty()) {
        const QString &file = queued.at(int(random() % uint(queued.size())));
        const auto priority = VyrmASFfmSIndex::IndexTaskPriority(random() % 4);
        const int r = index.changeTaskPriority(file, priority);
        if (r != (priority == 3 ? 5 : 1))
            tickErrors.append(
                QStringLiteral("%1: priority %2 gave %3").arg(file).arg(priority).arg(r));
    }
}

void TestIndexStress::checkNoChildren(const char *when)
{
    // A killed child is reaped through the event loop; give it a moment.
    const bool gone = QTest::qWaitFor([] { return childPids().isEmpty(); }, 5000);
    QVERIFY2(gone, when);
    // Every run the tool logged is over, checked by its own pid.
    const QList<QByteArray> lines = readFile(logPath).split('\n');
    for (const QByteArray &line : lines) {
        const int pid = line.split('\t').first().toInt();
        if (pid <= 0)
            continue;
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const QByteArray self = QByteArray::number(getpid());
        const int close = stat.lastIndexOf(')');
        if (close >= 0) {
            const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
            QVERIFY2(
                fields.size() < 2 || fields.at(1) != self,
                qPrintable(QStringLiteral("%1: run %2 left").arg(QLatin1String(when)).arg(pid)));
        }
    }
}

void TestIndexStress::faultsUnderLoad()
{
    QStringList all;
    for (int i = 0; i < count; ++i)
        all.append(sourceOf(i));

    // First manager: the faults that a run decides, at limit 8, destroyed
    // with work running about a third of the way through.
    {
        auto first = std::make_unique<VyrmASFfmSIndex>();
        first->setIndexFileDir(indexes.path());
        QCOMPARE(first->toolVersion(), 4);
        first->setMaxParallelTaskNum(8);
        QStringList firstFiles;
        for (int i = 0; i < count; ++i)
            if (faults[i] <= Hang)
                firstFiles.append(sourceOf(i));
        int reports = 0;
        connect(first.get(), &VyrmASFfmSIndex::processFinished, this, [&] { ++reports; });
        QTimer host;
        connect(&host, &QTimer::timeout, this, [&] { hostTick(*first); });
        host.start(2);
        first->start(firstFiles, VyrmASFfmSIndex::NormalPriority);
        QVERIFY(QTest::qWaitFor([&] { return reports >= firstFiles.size() / 3; }, 60000));
        QVERIFY(!first->runningFiles().isEmpty());
        host.stop();
        first.reset();
        checkNoChildren("after destroying a manager with work running");
    }

    // Second manager: every file, with the faults that the host causes.
    VyrmASFfmSIndex index;
    index.setIndexFileDir(indexes.path());
    index.setMaxParallelTaskNum(8);
    int reports = 0;
    connect(&index, &VyrmASFfmSIndex::processFinished, this, [&] { ++reports; });
    QTimer host;
    connect(&host, &QTimer::timeout, this, [&] { hostTick(index); });
    index.start(all, VyrmASFfmSIndex::LowPriority);
    for (int i = 0; i < count; ++i) {
        if (faults[i] == DeletedSource) {
            // Only a queued file: one already running would fail instead.
            if (index.indexFileState(sourceOf(i)) == 1)
                QVERIFY(QFile::remove(sourceOf(i)));
            else
                faults[i] = Good;
        } else if (faults[i] == Dropped) {
            if (index.indexFileState(sourceOf(i)) == 1)
                QCOMPARE(index.remove(sourceOf(i)), 1);
            else
                faults[i] = Good;
        }
    }
    host.start(2);
    QVERIFY(QTest::qWaitFor([&] { return reports >= count / 6; }, 60000));
    QCOMPARE(index.clearAllTasks(true), false);
    QVERIFY(index.queuedFiles().isEmpty() && index.runningFiles().isEmpty());
    // Again every file that is not settled; the queue answers 3 for finished ones.
    for (int i = 0; i < count; ++i) {
        const int state = index.indexFileState(sourceOf(i));
        if (faults[i] != Dropped && faults[i] != DeletedSource && state != 3 && state != 4)
            index.start(sourceOf(i), VyrmASFfmSIndex::NormalPriority);
    }
    QVERIFY2(QTest::qWaitFor(
                 [&] { return index.queuedFiles().isEmpty() && index.runningFiles().isEmpty(); },
                 120000),
             "the queue did not drain");
    host.stop();
    QVERIFY2(tickErrors.isEmpty(), qPrintable(tickErrors.join(QLatin1String("; "))));

    // Every file settled: finished, failed, or gone after remove.
    QSet<QString> expectedIndexes;
    for (int i = 0; i < count; ++i) {
        const QString file = sourceOf(i);
        const int state = index.indexFileState(file);
        const QString name =
            QStringLiteral("s%1 (%2)").arg(i).arg(QLatin1String(kWords[faults[i]]));
        int expected = 0;
        switch (faults[i]) {
        case Good:
        case FailValid:
            expected = 3;
            break;
        case Crash:
        case Fail:
        case Short:
        case Stale:
            expected = 4;
            break;
        case Hang:
        case DeletedSource:
        case Dropped:
            expected = 5;
            break;
        }
        QVERIFY2(
            state == expected,
            qPrintable(
                QStringLiteral("%1: state %2, expected %3").arg(name).arg(state).arg(expected)));
        if (state == 3 || faults[i] == Short || faults[i] == Stale)
            expectedIndexes.insert(index.createUniqueOutputFileName(file));
    }
    // No partial index (hung runs write one) and nothing else is left.
    QDirIterator it(indexes.path(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName() == QLatin1String("indexversion.dat"))
            continue;
        QVERIFY2(expectedIndexes.contains(path), qPrintable(QStringLiteral("left: %1").arg(path)));
        expectedIndexes.remove(path);
    }
    QVERIFY2(expectedIndexes.isEmpty(), "an index file is missing");
    checkNoChildren("after the queue drained");
    QMap<int, int> tally;
    for (Fault f : std::as_const(faults))
        ++tally[f];
    qInfo("%d files: %d good, %d failvalid, %d crash, %d fail, %d short, %d stale, %d hang, "
          "%d deleted, %d dropped; %d tool runs so far",
          count, tally[Good], tally[FailValid], tally[Crash], tally[Fail], tally[Short],
          tally[Stale], tally[Hang], tally[DeletedSource], tally[Dropped],
          int(readFile(logPath).count('\n')));

    // Memory: index the good files again and again; what the manager holds
    // must not grow with the number of runs it has handled.
    QStringList good;
    for (int i = 0; i < count; ++i)
        if (faults[i] == Good)
            good.append(sourceOf(i));
    qint64 afterFirst = 0;
    const int rounds = 4;
    for (int round = 0; round < rounds; ++round) {
        for (const QString &file : std::as_const(good))
            QVERIFY(index.removeIndexFile(file));
        const int before = reports;
        index.start(good, VyrmASFfmSIndex::NormalPriority);
        QVERIFY(QTest::qWaitFor([&] { return reports - before == good.size(); }, 60000));
        // Released process objects go with deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (round == 0)
            afterFirst = liveHeap();
    }
    const qint64 growth = liveHeap() - afterFirst;
    qInfo("live heap after %d more rounds of %d runs: %+lld bytes", rounds - 1, int(good.size()),
          growth);
    QVERIFY2(growth < 64 * 1024, qPrintable(QStringLiteral("grew by %1 bytes").arg(growth)));
    checkNoChildren("after the memory rounds");
}

VYRM_TEST_MAIN(QCoreApplication, TestIndexStress)
#include "tst_indexstress.moc"

#include <utility>
