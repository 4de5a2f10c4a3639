// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The index manager and listener against a fake indexing tool that lies
// beside this program (the bundle's "makeidx"); each source file's first
// line tells the fake what to do (see tests/fakeidx/fakeidx.cpp).
#include "tst_ffmsindex_common.h"

#include "vyrdisc.h"
#include "vyrmasffmsindex.h"
#include "vyrmasffmsindex_p.h"
#include "vyrmasffmsindexlistener.h"
#include "vyrmasffmsindexlisteneritem.h"
#include "vyrmavsscriptgenerator.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <sys/stat.h>

#include <csignal>
#include <memory>

using namespace ffmsindextest;

// A host object waiting for its files.
class Waiter : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
    QStringList reportsSeenAtCall;
public Q_SLOTS:
    // The listener calls this slot when the last file awaited has been reported. The tests never
    // call it themselves, so calls counts exactly what the listener did.
    void endWaiting() { ++calls; }
};

// Every test gets a new temporary folder from init() and builds its own manager or listener on it.
// The fake tool is steered through two channels: the first line of a source file sets what an
// index run does, and FAKEIDX_ environment variables set what the version query answers. Results
// are read back from the manager's own lists and states, from the files in idxDir, and from the
// log in which the fake notes its calls.
class TestFfmsIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // Index directory, names, version file.
    void toolPathIsTheBundles();
    void directoryGetsSeparator_data();
    void directoryGetsSeparator();
    void indexFileName_data();
    void indexFileName();
    void versionFileReading_data();
    void versionFileReading();
    void versionQueryScan_data();
    void versionQueryScan();
    void versionQueryRetriesAfterFailure_data();
    void versionQueryRetriesAfterFailure();
    void versionQueryTerminatesHangingTool();
    void versionCheck_data();
    void versionCheck();
    void emptyingTakesOnlyOwnNames_data();
    void emptyingTakesOnlyOwnNames();
    void changedSourceIsNotFinished_data();
    void changedSourceIsNotFinished();
    void folderThatIsAFile();
    void unwritableIndexNameIsLogged_data();
    void unwritableIndexNameIsLogged();
    void missingVersionFileIsCreated();
    void headerFields_data();
    void headerFields();
    void finishedNeedsToolVersion_data();
    void finishedNeedsToolVersion();
    void cutOffIndexIsNotFinished_data();
    void cutOffIndexIsNotFinished();
    void unnamedDirectoryIsNeverTouched();
    void emptyDirectoryIsRoot();
    void failedAndQueuedReportsFailed();

    // Task queue and runs.
    void queueOrder();
    void requeueSamePriorityKeepsPlace();
    void requeueOtherPriorityMovesOnce();
    void highPriorityPassesLimit();
    void limitZeroAndNegative();
    void discRule_data();
    void discRule();
    void listFormStartsTwoQueuesThird();
    void invalidPriority();
    void changeTaskPriorityResults();
    void removeRunningKillsAndStartsNext();
    void removeQueued();
    void toolArguments_data();
    void toolArguments();
    void runOutcome_data();
    void runOutcome();
    void crashedRunIsFailedWithoutSignal();
    void missingSourceVanishes();
    void droppedTaskStartsTheNext();
    void runTimeIsBounded();
    void dashNamesReachToolAsPaths_data();
    void dashNamesReachToolAsPaths();
    void versionFileIsOurs_data();
    void versionFileIsOurs();
    void indexFileIsOurs_data();
    void indexFileIsOurs();
    void runningOrIndexedIsNotQueued();
    void unhandledFiles();
    void clearAllTasks();
    void destructorKillsRuns();

    // Listener.
    void listenerCallsAfterLastReport();
    void listenerTwoWaiters();
    void listenerIndexedFileNeverCalls();
    void listenerDuplicateFile();
    void listenerUnknownReport();
    void listenerChangeTaskPriority();
    void listenerForgetsDestroyedWaiter();
    void listenerRealRun();
    void listenerSingleton();

private:
    // Creates a file below srcDir whose first line is the behaviour the fake tool acts on, and
    // returns its path, or an empty string when the file cannot be written.
    QString sourceFile(const QString &name, const QByteArray &behaviour);
    // Setting the folder already runs the version check, which may query the tool, empty the
    // folder and write the version file. Environment variables that steer the query must therefore
    // be set before this call, and index files a test wants to keep are written after it.
    std::unique_ptr<VyrmASFfmSIndex> indexIn(const QString &dir);
    // Returns the arguments of each logged call, oldest first, without the process id. Version
    // queries are in the list too, so with indexIn() the first entry is normally the query and the
    // index runs follow.
    QList<QStringList> toolCalls() const;
    int indexRuns() const;

    std::unique_ptr<QTemporaryDir> tmp;
    QString idxDir;
    QString srcDir;
    QString logPath;
};

// Qt Test calls this before each test function and again before each data row, so no row sees
// files or settings left by the one before it.
void TestFfmsIndex::init()
{
    tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp->isValid());
    idxDir = tmp->filePath(QStringLiteral("idx"));
    srcDir = tmp->filePath(QStringLiteral("src"));
    QVERIFY(QDir().mkpath(idxDir));
    QVERIFY(QDir().mkpath(srcDir));
    logPath = tmp->filePath(QStringLiteral("fake.log"));
    qputenv("FAKEIDX_LOG", QFile::encodeName(logPath));
    // The environment belongs to the process and outlives a test, so a variable set by one row
    // would steer the fake in the next. A new FAKEIDX_ variable that a test sets has to be added
    // to this list.
    for (const char *name :
         {"FAKEIDX_VERSION_OUTPUT", "FAKEIDX_VERSION_EXIT", "FAKEIDX_VERSION_MODE",
          "FAKEIDX_VERSION_HANG_ONCE", "FAKEIDX_INDEX_VERSION", "FAKEIDX_INDEX_DELAY_MS"})
        qunsetenv(name);
    Vyr::setDiscResolver({});
}

// Runs even after a failed check has ended the test early, so the disc resolver installed by
// discRule() does not reach later tests.
void TestFfmsIndex::cleanup()
{
    Vyr::setDiscResolver({});
    // Destroying the QTemporaryDir deletes the folder with everything in it. The managers are
    // locals of the test functions and are gone by now, together with their runs.
    tmp.reset();
}

QString TestFfmsIndex::sourceFile(const QString &name, const QByteArray &behaviour)
{
    const QString path = srcDir + QLatin1Char('/') + name;
    // The name may hold a folder, such as "discA/x", which has to exist before the file can be
    // written.
    QDir().mkpath(QFileInfo(path).path());
    if (!writeFile(path, behaviour + '\n'))
        return QString();
    return path;
}

std::unique_ptr<VyrmASFfmSIndex> TestFfmsIndex::indexIn(const QString &dir)
{
    auto index = std::make_unique<VyrmASFfmSIndex>();
    index->setIndexFileDir(dir);
    return index;
}

QList<QStringList> TestFfmsIndex::toolCalls() const
{
    QList<QStringList> calls;
    const QList<QByteArray> lines = readFile(logPath).split('\n');
    for (const QByteArray &line : lines) {
        // The log ends with a line feed, so split() yields an empty last piece. An empty log
        // yields a single empty piece and thus no calls.
        if (line.isEmpty())
            continue;
        QStringList fields = QString::fromLocal8Bit(line).split(QLatin1Char('\t'));
        fields.removeFirst(); // the pid
        calls.append(fields);
    }
    return calls;
}

int TestFfmsIndex::indexRuns() const
{
    int runs = 0;
    // Counts each call except those whose whole argument list is this one option, which is how the
    // version query shows up in the log.
    for (const QStringList &call : toolCalls())
        runs += call != QStringList(QStringLiteral("--verion")) ? 1 : 0;
    return runs;
}

// ---------------------------------------------------------------------------

void TestFfmsIndex::toolPathIsTheBundles()
{
    QCOMPARE(indexToolPath(), QCoreApplication::applicationDirPath() + QLatin1String("/makeidx"));
}

void TestFfmsIndex::directoryGetsSeparator_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("stored");
    QTest::newRow("without separator") << "/idx"
                                       << "/idx/";
    QTest::newRow("with separator") << "/idx/"
                                    << "/idx/";
}

// The separator is added once: "/idx" and "/idx/" are both kept as "/idx/", so a file name can be
// appended to the folder directly.
void TestFfmsIndex::directoryGetsSeparator()
{
    QFETCH(QString, suffix);
    QFETCH(QString, stored);
    auto index = indexIn(tmp->path() + suffix);
    QCOMPARE(index->indexFileDir(), tmp->path() + stored);
}

void TestFfmsIndex::indexFileName_data()
{
    // The name is worked out from the text of the source path alone, so none of these sources has
    // to exist. U+0100 lies outside Latin-1 and would show the two sides encoding the path
    // differently.
    QTest::addColumn<QString>("source");
    QTest::newRow("abc") << "abc";
    QTest::newRow("a path") << "/media/ep01.mp4";
    QTest::newRow("U+0100") << QString(QChar(0x0100));
}

// The manager and the scripts name an index file alike.
void TestFfmsIndex::indexFileName()
{
    QFETCH(QString, source);
    auto index = indexIn(idxDir);
    // makeCacheFile() gets the folder with its separator, as the manager stores it. If the two
    // names differed, a script would look for an index that the manager never writes.
    QCOMPARE(index->createUniqueOutputFileName(source),
             VyrmAVSScriptGenerator::makeCacheFile(idxDir + QLatin1Char('/'), source));
}

void TestFfmsIndex::versionFileReading_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("version");
    QTest::newRow("7") << true << QByteArray("current_idx_version=7\n") << 7;
    QTest::newRow("white space around the number")
        << true << QByteArray("current_idx_version= 7 \r\n") << 7;
    QTest::newRow("wrong letter case") << true << QByteArray("Current_Idx_Version=7\n") << 0;
    // Only the first line counts: a correct entry on the second line still reads as 0, the value
    // for "no version known".
    QTest::newRow("empty first line") << true << QByteArray("\ncurrent_idx_version=7\n") << 0;
    QTest::newRow("not a number") << true << QByteArray("current_idx_version=seven\n") << 0;
    QTest::newRow("negative") << true << QByteArray("current_idx_version=-7\n") << 0;
    // One mebibyte without a line feed: the reader has to cope with a first line that does not
    // end.
    QTest::newRow("huge line") << true << QByteArray(1 << 20, 'x') << 0;
    QTest::newRow("missing") << false << QByteArray() << 0;
}

void TestFfmsIndex::versionFileReading()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(int, version);
    auto index = indexIn(idxDir);
    const QString path = idxDir + QLatin1String("/indexversion.dat");
    if (present)
        QVERIFY(writeFile(path, content));
    else
        QVERIFY(QFile::remove(path));
    QCOMPARE(index->readCurrIdxVer(), version);
}

void TestFfmsIndex::versionQueryScan_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("version");
    // Line ends are written as a backslash and a letter, which the fake turns into real bytes. The
    // NUL row depends on this, as an environment variable cannot hold a NUL byte.
    QTest::newRow("first version line wins")
        << QByteArray("progress\\nversion:12\\nversion:13\\n") << 12;
    QTest::newRow("white space around the number") << QByteArray("\\nversion: 9 \\n") << 9;
    QTest::newRow("last line without line feed") << QByteArray("x\\nversion:5") << 5;
    QTest::newRow("no number") << QByteArray("version:abc\\n") << 0;
    QTest::newRow("wrong letter case leaves 0") << QByteArray("Version:8\\n") << 0;
    QTest::newRow("text after a NUL byte") << QByteArray("junk\\0\\nversion:6\\n") << 0;
    // The version line follows 100000 bytes without a line feed. The scan has to get past that
    // line and still find the 8 behind it.
    QTest::newRow("after an endless line")
        << QByteArray(100000, 'x') + QByteArray("\\nversion:8\\n") << 8;
}

void TestFfmsIndex::versionQueryScan()
{
    QFETCH(QByteArray, output);
    QFETCH(int, version);
    qputenv("FAKEIDX_VERSION_OUTPUT", output);
    VyrmASFfmSIndex index;
    // The query's result is returned and also kept: toolVersion() gives the same number
    // afterwards. No folder is set here, so this is the query alone, without the version check.
    QCOMPARE(index.readNewIdxVer(), version);
    QCOMPARE(index.toolVersion(), version);
}

// A query that ends with an error or a crash is repeated, up to three attempts in all. With exit
// code 1 the output is still read, so the result is 7 after the third attempt; a crashing tool
// leaves 0.
void TestFfmsIndex::versionQueryRetriesAfterFailure_data()
{
    QTest::addColumn<QByteArray>("exitCode");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<int>("version");
    QTest::newRow("exit 0 answers at once") << QByteArray("0") << QByteArray() << 1 << 7;
    QTest::newRow("exit 1 is tried three times") << QByteArray("1") << QByteArray() << 3 << 7;
    QTest::newRow("crash is tried three times") << QByteArray() << QByteArray("crash") << 3 << 0;
}

void TestFfmsIndex::versionQueryRetriesAfterFailure()
{
    QFETCH(QByteArray, exitCode);
    QFETCH(QByteArray, mode);
    QFETCH(int, attempts);
    QFETCH(int, version);
    qputenv("FAKEIDX_VERSION_OUTPUT", "version:7\\n");
    qputenv("FAKEIDX_VERSION_EXIT", exitCode);
    qputenv("FAKEIDX_VERSION_MODE", mode);
    VyrmASFfmSIndex index;
    QCOMPARE(index.readNewIdxVer(), version);
    // The log holds nothing but version queries here, as no folder is set and no file is started,
    // so its length is the number of attempts.
    QCOMPARE(toolCalls().size(), attempts);
}

// The one slow test: the first call hangs for the whole wait of 3000 ms.
void TestFfmsIndex::versionQueryTerminatesHangingTool()
{
    // The variable names a marker file in the temporary folder, through which the fake knows in a
    // later process that it has hung once already. The second call then answers with its default
    // version, 4.
    qputenv("FAKEIDX_VERSION_HANG_ONCE", QFile::encodeName(tmp->filePath(QStringLiteral("hung"))));
    VyrmASFfmSIndex index;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(index.readNewIdxVer(), 4);
    QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));
    // Two full waits would take 2 * 3000 = 6000 ms. Staying below that shows that only the first
    // call was waited out and the second answered promptly.
    QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(toolCalls().size(), 2);
}

// Each row pairs a stored version with an answer of the tool. The index files are deleted only
// when the tool gives a usable version that differs from the stored one; a stored 5 and a reported
// 6 empties the folder and stores 6.
void TestFfmsIndex::versionCheck_data()
{
    QTest::addColumn<QByteArray>("versionFile"); // "folder": a folder has its name
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("exitCode");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("stored");
    const QByteArray five = "current_idx_version=5\n";
    QTest::newRow("stored 5 reported 5")
        << five << QByteArray("version:5\\n") << QByteArray("0") << QByteArray() << false << 5;
    QTest::newRow("stored 5 reported 6")
        << five << QByteArray("version:6\\n") << QByteArray("0") << QByteArray() << true << 6;
    // No answer is not another version.
    QTest::newRow("stored 5 reported 0")
        << five << QByteArray("version:0\\n") << QByteArray("0") << QByteArray() << false << 5;
    QTest::newRow("stored 5 silent tool")
        << five << QByteArray("") << QByteArray("0") << QByteArray() << false << 5;
    QTest::newRow("stored 5 tool fails")
        << five << QByteArray("version:6\\n") << QByteArray("1") << QByteArray() << false << 5;
    QTest::newRow("stored 5 tool crashes") << five << QByteArray("version:6\\n") << QByteArray("0")
                                           << QByteArray("crash") << false << 5;
    // A version file that says nothing says no version: the files are stale.
    QTest::newRow("garbage version file")
        << QByteArray("\x01\xff garbage\n") << QByteArray("version:5\\n") << QByteArray("0")
        << QByteArray() << true << 5;
    // With neither a stored nor a reported version nothing is known, so the index files stay and
    // no version file is written.
    QTest::newRow("no version file, silent tool")
        << QByteArray("none") << QByteArray("") << QByteArray("0") << QByteArray() << false << 0;
    // A folder cannot be read as a version file, so the stored version is 0, which differs from
    // the reported 5, and the index files go. The new version cannot be written either, so reading
    // it again still gives 0.
    QTest::newRow("version file is a folder") << QByteArray("folder") << QByteArray("version:5\\n")
                                              << QByteArray("0") << QByteArray() << true << 0;
}

// Everything is put in place before indexIn(), since the check runs inside setIndexFileDir() and
// has finished when that returns.
void TestFfmsIndex::versionCheck()
{
    QFETCH(QByteArray, versionFile);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, exitCode);
    QFETCH(QByteArray, mode);
    QFETCH(bool, deleted);
    QFETCH(int, stored);
    const QString versionPath = idxDir + QLatin1String("/indexversion.dat");
    if (versionFile == "folder")
        QVERIFY(QDir().mkpath(versionPath));
    else if (versionFile != "none")
        QVERIFY(writeFile(versionPath, versionFile));
    // The names follow both forms the library takes for its own: a short one of hexadecimal digits
    // and one of 64 such digits. The ending is matched in either letter case.
    const QStringList indexFiles = {QStringLiteral("12.ffindex"), QStringLiteral("3.FFINDEX"),
                                    QString(64, QLatin1Char('a')) + QLatin1String(".ffindex")};
    for (const QString &name : indexFiles)
        QVERIFY(writeFile(idxDir + QLatin1Char('/') + name, "x"));
    // These end in something else or have a stem that is not made of hexadecimal digits, so they
    // must survive even in the rows that empty the folder.
    const QStringList foreign = {QStringLiteral("keep.txt"), QStringLiteral("movie.mkv.ffindex")};
    for (const QString &name : foreign)
        QVERIFY(writeFile(idxDir + QLatin1Char('/') + name, "x"));

    qputenv("FAKEIDX_VERSION_OUTPUT", output);
    qputenv("FAKEIDX_VERSION_EXIT", exitCode);
    qputenv("FAKEIDX_VERSION_MODE", mode);
    auto index = indexIn(idxDir);
    for (const QString &name : indexFiles)
        QCOMPARE(QFile::exists(idxDir + QLatin1Char('/') + name), !deleted);
    for (const QString &name : foreign)
        QVERIFY(QFile::exists(idxDir + QLatin1Char('/') + name));
    QCOMPARE(index->readCurrIdxVer(), stored);
    if (versionFile == "none") {
        QVERIFY(!QFileInfo::exists(versionPath));
    } else if (versionFile == "folder") {
        QVERIFY(QFileInfo(versionPath).isDir());
        // The failed write is logged exactly once. The entry is matched by its text including the
        // number, so the test has to follow when that number changes.
        QCOMPARE(TestTmpDir::takeLog().count("vyrmasffmsindex(177)"), 1);
    } else if (stored) {
        // Compares the whole file, so an old entry left in front of or behind the new one would
        // show.
        QCOMPARE(readFile(versionPath),
                 QByteArray("current_idx_version=") + QByteArray::number(stored) + '\n');
    }
}

// A name is the library's own if its stem consists of hexadecimal digits, or is empty, and it ends
// in .ffindex in either letter case. "51ed4" passes, while "notes" fails at its first letter.
// Folders are left alone whatever their name.
void TestFfmsIndex::emptyingTakesOnlyOwnNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    const QString hex64 = QString(64, QLatin1Char('e')) + QLatin1String(".ffindex");
    QTest::newRow("a name of now") << hex64 << "file" << true;
    QTest::newRow("a digit-rule name") << "51ed4.ffindex"
                                       << "file" << true;
    QTest::newRow("in upper case") << "51ED4.FFINDEX"
                                   << "file" << true;
    QTest::newRow("the digit rule's empty name") << ".ffindex"
                                                 << "file" << true;
    QTest::newRow("another program's index") << "movie.mkv.ffindex"
                                             << "file" << false;
    QTest::newRow("a word") << "notes.ffindex"
                            << "file" << false;
    QTest::newRow("the tool's temporary name")
        << hex64 + QLatin1String(".a1B2c3") << "file" << false;
    QTest::newRow("a folder under an own name") << hex64 << "folder" << false;
    QTest::newRow("a link under an own name") << hex64 << "link" << true;
    QTest::newRow("a dangling link under an own name") << hex64 << "dangling" << true;
}

// A first use (no version file) empties the folder of the library's own
// index files only, and of links under their names, never what they name.
void TestFfmsIndex::emptyingTakesOnlyOwnNames()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    const QString path = idxDir + QLatin1Char('/') + name;
    const QString outside = tmp->filePath(QStringLiteral("outside.ffindex"));
    QVERIFY(writeFile(outside, "precious\n"));
    if (kind == QLatin1String("file"))
        QVERIFY(writeFile(path, "x"));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path + QLatin1String("/inner")));
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(outside, path));
    else
        QVERIFY(QFile::link(tmp->filePath(QStringLiteral("nothing")), path));
    // There is no version file yet, so the stored version is 0 against the tool's 4, and the
    // folder is emptied during this call.
    auto index = indexIn(idxDir);
    QCOMPARE(index->toolVersion(), 4);
    QFileInfo after(path);
    // QFileInfo::exists() follows links and is false for a dangling one even while the link is
    // still there. Only together with isSymLink() does this show that the name itself is gone.
    QCOMPARE(!after.exists() && !after.isSymLink(), removed);
    QCOMPARE(readFile(outside), QByteArray("precious\n"));
    // The folder has to keep its content as well, not only its name.
    if (kind == QLatin1String("folder"))
        QVERIFY(QFileInfo(path + QLatin1String("/inner")).isDir());
}

void TestFfmsIndex::changedSourceIsNotFinished_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stale");
    QTest::newRow("replaced by another file") << "replaced" << true;
    QTest::newRow("same size, another time") << "touched" << true;
    QTest::newRow("unchanged") << "none" << false;
}

// The header records the source's size and time: an index of what the
// name held before is not the index of what it holds now.
void TestFfmsIndex::changedSourceIsNotFinished()
{
    QFETCH(QString, change);
    QFETCH(bool, stale);
    auto index = indexIn(idxDir);
    const QString a = sourceFile(QStringLiteral("a"), "good");
    QSignalSpy finished(index.get(), &VyrmASFfmSIndex::processFinished);
    QCOMPARE(index->start(a), 1);
    QVERIFY(finished.wait(5000));
    QCOMPARE(index->indexFileState(a), 3);
    QFile file(a);
    if (change == QLatin1String("replaced")) {
        const QString other = sourceFile(QStringLiteral("b"), "good 1 and longer");
        // The rename puts another file under the same name, so the index file's name stays the
        // same and only the header can tell. The size goes from 5 bytes to 18, including the line
        // feeds, which makes the index stale even if both files have the same time.
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(a).constData()) ==
                0);
    } else if (change == QLatin1String("touched")) {
        // Qt sets a file time only on an open file. ReadWrite does not truncate, so the size stays
        // the same and the modification time, moved back by 100 seconds, is the only difference.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(-100),
                                 QFileDevice::FileModificationTime));
        file.close();
    }
    QCOMPARE(index->isFinished(a), !stale);
    // State 5 means that nothing is known of the file, the same as if it had never been indexed; 3
    // means a valid index.
    QCOMPARE(index->indexFileState(a), stale ? 5 : 3);
    QCOMPARE(index->unhandledFiles({a}).size(), stale ? 1 : 0);
    // start() answers 1 for a file it takes on and 3 for one that already has a valid index. The
    // stale file is thus indexed again without the host having to remove the old index first.
    QCOMPARE(index->start(a), stale ? 1 : 3);
    if (stale) {
        QVERIFY(finished.wait(5000));
        QCOMPARE(index->indexFileState(a), 3);
        // The replacing file begins with "good 1", the original with "good", so a rate type of 1
        // proves that the new index was made from the new content.
        QCOMPARE(index->framRateType(a), change == QLatin1String("replaced") ? 1 : 0);
    }
    QCOMPARE(indexRuns(), stale ? 2 : 1);
}

// A host may name a file as the folder: nothing is written into or over it,
// the log says why, and runs end as failed.
void TestFfmsIndex::folderThatIsAFile()
{
    const QString notAFolder = tmp->filePath(QStringLiteral("file"));
    QVERIFY(writeFile(notAFolder, "precious\n"));
    // Drops the entries logged so far, so that the count below covers indexIn() alone.
    TestTmpDir::takeLog();
    auto index = indexIn(notAFolder);
    QCOMPARE(TestTmpDir::takeLog().count("vyrmasffmsindex(151)"), 1);
    const QString a = sourceFile(QStringLiteral("a"), "good");
    QSignalSpy finished(index.get(), &VyrmASFfmSIndex::processFinished);
    QCOMPARE(index->start(a), 1);
    QVERIFY(finished.wait(5000));
    // State 4 stands for a failed run. The file is still accepted by start() and reported through
    // processFinished, so a host waiting for it is not left hanging.
    QCOMPARE(index->indexFileState(a), 4);
    QCOMPARE(readFile(notAFolder), QByteArray("precious\n"));
}

void TestFfmsIndex::unwritableIndexNameIsLogged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("name held by a folder") << "folder" << QByteArray("vyrmasffmsindex(457)");
    QTest::newRow("index path too long") << "long" << QByteArray("vyrmasffmsindex(452)");
}

// A run that cannot write its index still runs and ends as failed, with a
// log entry that says why.
void TestFfmsIndex::unwritableIndexNameIsLogged()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, entry);
    QString dir = idxDir;
    // Adds folder names of at most 200 characters, each within the usual limit of 255, until the
    // path is 4030 or 4031 long. The folder itself can still be created, but "/" with 64 digits
    // and ".ffindex" adds 73 characters, which makes at least 4103 and exceeds the limit of 4096
    // for a path on Linux.
    if (kind == QLatin1String("long"))
        while (dir.size() < 4030)
            dir += QLatin1Char('/') + QString(qMin(200, 4030 - int(dir.size())), QLatin1Char('d'));
    QVERIFY(QDir().mkpath(dir));
    auto index = indexIn(dir);
    const QString a = sourceFile(QStringLiteral("a"), "good");
    // The folder stands under the very name the index would get, so it has to be made after the
    // manager exists to give that name.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(index->createUniqueOutputFileName(a)));
    // Discards whatever setting the folder has logged, so that only the run's own entry is
    // counted.
    TestTmpDir::takeLog();
    QSignalSpy finished(index.get(), &VyrmASFfmSIndex::processFinished);
    QCOMPARE(index->start(a), 1);
    QVERIFY(finished.wait(5000));
    QCOMPARE(index->indexFileState(a), 4);
    QCOMPARE(TestTmpDir::takeLog().count(entry), 1);
}

void TestFfmsIndex::missingVersionFileIsCreated()
{
    // An index file without a version file beside it may come from any tool version, so it is
    // expected to be deleted and not adopted.
    QVERIFY(writeFile(idxDir + QLatin1String("/1.ffindex"), "x"));
    auto index = indexIn(idxDir);
    QVERIFY(!QFile::exists(idxDir + QLatin1String("/1.ffindex")));
    QCOMPARE(readFile(idxDir + QLatin1String("/indexversion.dat")),
             QByteArray("current_idx_version=4\n"));
    QCOMPARE(index->toolVersion(), 4);
}

// The row with 96 bytes and the one with 97 mark the boundary: a file needs at least 97 bytes
// before any field is read from it. A short or missing file gives -1, which differs from the valid
// field values used here.
void TestFfmsIndex::headerFields_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("type");
    QTest::newRow("96 bytes is too short") << 96 << -1 << -1;
    QTest::newRow("97 bytes") << 97 << 4 << 1;
    QTest::newRow("128 bytes") << 128 << 4 << 1;
    QTest::newRow("missing") << 0 << -1 << -1;
}

void TestFfmsIndex::headerFields()
{
    QFETCH(int, size);
    QFETCH(int, version);
    QFETCH(int, type);
    auto index = indexIn(idxDir);
    const QString source = QStringLiteral("abc");
    // Size 0 stands for no file at all, not for an empty one.
    if (size > 0)
        QVERIFY(writeFile(index->createUniqueOutputFileName(source), indexHeader(size, 4, 1)));
    QCOMPARE(index->IndexHeaderInfo(source, VyrmASFfmSIndex::HeaderIndexVersion), version);
    QCOMPARE(index->IndexHeaderInfo(source, VyrmASFfmSIndex::HeaderFrameRateType), type);
    QCOMPARE(index->framRateType(source), type);
    // A field selector outside the enumeration is answered with -1 even when the header itself is
    // readable.
    QCOMPARE(index->IndexHeaderInfo(source, static_cast<VyrmASFfmSIndex::indexHeaderType>(7)), -1);
}

void TestFfmsIndex::finishedNeedsToolVersion_data()
{
    QTest::addColumn<QByteArray>("toolOutput");
    QTest::addColumn<int>("headerVersion");
    QTest::addColumn<bool>("finished");
    QTest::newRow("version 3 against 4") << QByteArray("version:4\\n") << 3 << false;
    QTest::newRow("version 4 against 4") << QByteArray("version:4\\n") << 4 << true;
    // A silent tool leaves the tool version 0: then nothing is valid.
    QTest::newRow("version 0 against a silent tool") << QByteArray() << 0 << false;
}

void TestFfmsIndex::finishedNeedsToolVersion()
{
    QFETCH(QByteArray, toolOutput);
    QFETCH(int, headerVersion);
    QFETCH(bool, finished);
    // Has to come before indexIn(), which queries the tool and keeps the answer that isFinished()
    // later compares with the header.
    qputenv("FAKEIDX_VERSION_OUTPUT", toolOutput);
    auto index = indexIn(idxDir);
    const QString source = QStringLiteral("abc");
    QVERIFY(
        writeFile(index->createUniqueOutputFileName(source), indexHeader(128, headerVersion, 0)));
    QCOMPARE(index->isFinished(source), finished);
    QCOMPARE(index->indexFileState(source), finished ? 3 : 5);
}

void TestFfmsIndex::cutOffIndexIsNotFinished_data()
{
    QTest::addColumn<int>("streams");
    QTest::addColumn<qint64>("records");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("finished");
    // The header takes 128 bytes, two streams take 96 and three records another 96, so 320 bytes
    // are declared. The next row has 314 bytes and ends within the last record; the one with 150
    // ends within the stream table, which would reach to 224.
    QTest::newRow("as long as declared") << 2 << qint64(3) << 128 + 96 + 96 << true;
    QTest::newRow("cut off in a record") << 2 << qint64(3) << 128 + 96 + 90 << false;
    QTest::newRow("cut off in the stream table") << 2 << qint64(3) << 150 << false;
    // No streams and no records declare just the 128 bytes of the header, so 72 surplus bytes make
    // the file invalid: the length has to match exactly, not merely suffice.
    QTest::newRow("longer than declared") << 0 << qint64(0) << 200 << false;
    QTest::newRow("negative stream count") << -1 << qint64(0) << 128 << false;
    // At 32 bytes a record, 2^60 records need 2^65 bytes, which wraps to 0 in 64 bits. A length
    // check that multiplied without a limit would arrive at 128, the real size, and accept the
    // file.
    QTest::newRow("a record count no file holds") << 0 << (qint64(1) << 60) << 128 << false;
}

// makeidx's file is as long as its header says; one that is not was cut off
// (or is not its) and cannot be read as an index.
void TestFfmsIndex::cutOffIndexIsNotFinished()
{
    QFETCH(int, streams);
    QFETCH(qint64, records);
    QFETCH(int, size);
    QFETCH(bool, finished);
    auto index = indexIn(idxDir);
    const QString source = QStringLiteral("abc");
    QByteArray data = indexHeader(128, 4, 0);
    // The stream count is a 4-byte field at offset 12 and the record count an 8-byte field at
    // offset 40. The count of -1 is stored as four bytes of 0xff.
    putLittleEndian(data, 12, quint64(streams), 4);
    putLittleEndian(data, 40, quint64(records), 8);
    data.append(QByteArray(size - 128, '\0'));
    data.truncate(size);
    QVERIFY(writeFile(index->createUniqueOutputFileName(source), data));
    QCOMPARE(index->isFinished(source), finished);
    // Reading a header field does not need a complete file. The version is still given for an
    // index that isFinished() rejects, so a valid field must not be taken for a valid index.
    QCOMPARE(index->IndexHeaderInfo(source, VyrmASFfmSIndex::HeaderIndexVersion), 4);
}

// Before the host names a directory the names are relative to the working
// directory; an empty name stands for "/". Neither may lose or gain files.
void TestFfmsIndex::unnamedDirectoryIsNeverTouched()
{
    struct RestoreCurrent
    {
        // Taken when the object is made, before the working directory changes. The destructor puts
        // it back even when a failed check returns early; otherwise later tests would run inside a
        // folder that cleanup() deletes.
        QString path = QDir::currentPath();
        ~RestoreCurrent() { QDir::setCurrent(path); }
    } restore;
    QVERIFY(QDir::setCurrent(idxDir));
    VyrmASFfmSIndex index;
    const QString source = sourceFile(QStringLiteral("a"), "good");
    const QString name = index.createUniqueOutputFileName(source);
    QVERIFY(QFileInfo(name).isRelative());
    // A well-formed index under a name the library takes for its own, so the calls below would
    // delete it if they treated the working directory as the index folder.
    QVERIFY(writeFile(name, indexHeader(128, 4, 0)));
    index.delAllIdxFile();
    index.createIdxVerFile();
    // The return value 0 says that no version was stored.
    QCOMPARE(index.writeCurrIdxVer(9), 0);
    TestTmpDir::takeLog();
    QVERIFY(!index.removeIndexFile(source));
    TestTmpDir::checkOneEntry("vyrmasffmsindex", 545, QStringLiteral("removeIndexFile"));
    // Removes the limit on parallel runs, so that the missing folder is the only thing left to
    // keep the task from starting.
    index.setMaxParallelTaskNum(-1);
    index.start(source, VyrmASFfmSIndex::NormalPriority);
    QVERIFY(index.runningFiles().isEmpty());
    // One comparison covers both directions: the index file is still there, and no version file or
    // other file has appeared beside it.
    QCOMPARE(QDir(idxDir).entryList(QDir::Files), QStringList(name));
    QCOMPARE(indexRuns(), 0);
}

// The empty directory text is kept as "/". Only run where "/" cannot be
// written, so that the test cannot touch it should the rule break.
void TestFfmsIndex::emptyDirectoryIsRoot()
{
    // This is the case for root, for instance in a container, where the calls below could really
    // write to the root directory.
    if (QFileInfo(QStringLiteral("/")).isWritable())
        QSKIP("the root directory is writable here");
    VyrmASFfmSIndex index;
    index.setIndexFileDir(QString());
    QCOMPARE(index.indexFileDir(), QStringLiteral("/"));
    QCOMPARE(index.writeCurrIdxVer(9), 0);
    QVERIFY(!index.removeIndexFile(QStringLiteral("abc")));
}

void TestFfmsIndex::failedAndQueuedReportsFailed()
{
    auto index = indexIn(idxDir);
    const QString source = sourceFile(QStringLiteral("a"), "fail");
    QSignalSpy finished(index.get(), &VyrmASFfmSIndex::processFinished);
    QCOMPARE(index->start(source), 1);
    QVERIFY(finished.wait(5000));
    QCOMPARE(index->indexFileState(source), 4);
    // With the limit at 0 the file stays in the queue, so it is on the failed list and in the
    // queue at the same time.
    index->setMaxParallelTaskNum(0);
    QCOMPARE(index->start(source), 1);
    QCOMPARE(index->queuedFiles(), QStringList(source));
    // The failed state is reported ahead of the queued one. A host that wants to know whether a
    // retry is pending has to look at queuedFiles().
    QCOMPARE(index->indexFileState(source), 4);
}

// ---------------------------------------------------------------------------

void TestFfmsIndex::queueOrder()
{
    auto index = indexIn(idxDir);
    index->setMaxParallelTaskNum(0);
    // The number is cast to the priority. A new task goes ahead of those with the same priority
    // and behind those with a higher one: a; b a; b a c; d b a c.
    const QList<QPair<QString, int>> requests = {{QStringLiteral("a"), 1},
                                                 {QStringLiteral("b"), 1},
                                                 {QStringLiteral("c"), 0},
                                                 {QStringLiteral("d"), 1}};
    for (const auto &r : requests)
        QCOMPARE(index->start(r.first, VyrmASFfmSIndex::IndexTaskPriority(r.second)), 1);
    QCOMPARE(index->queuedFiles(), (QStringList{QStringLiteral("d"), QStringLiteral("b"),
                                                QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(index->indexFileState(QStringLiteral("a")), 1);
}

// Starting a queued file again with the same priority does not move it to the front, but its
// arguments are replaced by the new ones.
void TestFfmsIndex::requeueSamePriorityKeepsPlace()
{
    auto index = indexIn(idxDir);
    index->setMaxParallelTaskNum(0);
    const QString a = sourceFile(QStringLiteral("a"), "good");
    const QString b = sourceFile(QStringLiteral("b"), "good");
    index->start(a, VyrmASFfmSIndex::NormalPriority);
    index->start(b, VyrmASFfmSIndex::NormalPriority);
    QCOMPARE(index->start(a, VyrmASFfmSIndex::NormalPriority, {QStringLiteral("-x")}), 1);
    QCOMPARE(index->queuedFiles(), (QStringList{b, a}));
    // Its new arguments go with it when it runs.
    QSignalSpy finished(index.get(), &VyrmASFfmSIndex::processFinished);
    // High priority starts the task in spite of the limit of 0, so the arguments can be checked on
    // a real run.
    QCOMPARE(index->changeTaskPriority(a, VyrmASFfmSIndex::HighPriority), 1);
    QVERIFY(finished.wait(5000));
    // The run got "-x" in place of the default options, which proves that the second request's
    // arguments were the ones kept.
    QCOMPARE(toolCalls().last(),
             (QStringList{QStringLiteral("-x"), a, index->createUniqueOutputFileName(a)}));
}

void TestFfmsIndex::requeueOtherPriorityMovesOnce()
{
    auto index = indexIn(idxDir);
    index->setMaxParallelTaskNum(0);
    index->start(QStringLiteral("a"), VyrmASFfmSIndex::LowPriority);
    index->start(QStringLiteral("b"), VyrmASFfmSIndex::LowPriority);
    QCOMPARE(index->queuedFiles(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    QCOMPARE(index->start(QStringLiteral("a"), VyrmASFfmSIndex::NormalPriority), 1);
    // The file moves ahead of the lower priority and appears once; a second entry would have it
    // indexed or reported twice.
    QCOMPARE(index->queuedFiles(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

// Normal tasks wait once two are running, but a high priority one starts at once as the third. It
// does not take the place of a running task, and c stays queued.
void TestFfmsIndex::highPriorityPassesLimit()
{
    auto index = indexIn(idxDir);
    index->setMaxParallelTaskNum(2);
    const QString a = sourceFile(QStringLiteral("a"), "hang");
    const QString b = sourceFile(QStringLiteral("b"), "hang");
    const QString c = sourceFile(QStringLiteral("c"), "hang");
    const QString d = sourceFile(QStringLiteral("d"), "hang");
    QCOMPARE(index->start(a), 1);
    QCOMPARE(index->start(b), 1);
    QCOMPARE(index->runningFiles().size(), 2);
    QCOMPARE(index->start(c, VyrmASFfmSIndex::NormalPriority), 1);
    QCOMPARE(index->queuedFiles(), QStringList(c));
    QCOMPARE(index->start(d, VyrmASFfmSIndex::HighPriority), 1);
    QCOMPARE(index->runningFiles(), (QStringList{a, b, d}));
    QCOMPARE(index->indexFileState(d), 2);
    QCOMPARE(index->indexFileState(c), 1);
}

void TestFfmsIndex::limitZeroAndNegative()
{
    auto index = indexIn(idxDir);
    const QString a = sourceFile(QStringLiteral("a"), "hang");
    const QString b = sourceFile(QStringLiteral("b"), "hang");
    const QString c = sourceFile(QStringLiteral("c"), "hang");
    const QString d = sourceFile(QStringLiteral("d"), "hang");
    index->setMaxParallelTaskNum(0);
    index->start(a, VyrmASFfmSIndex::NormalPriority);
    index->start(b, VyrmASFfmSIndex::LowPriority);
    QVERIFY(index->runningFiles().isEmpty());
    // A limit of 0 holds back normal and low tasks only; the high priority one runs.
    index->start(c, VyrmASFfmSIndex::HighPriority);
    QCOMPARE(index->runningFiles(), QStringList(c));

    // Raising the limit starts nothing by itself; each later decision
    // starts one task, whatever is running.
    index->setMaxParallelTaskNum(-1);
    QCOMPARE(index->queuedFiles(), (QStringList{a, b}));
    // The decision made by this call starts the head of the queue, which is a and not the new d.
    // The running files are expected in the order of their names, although c was started first.
    index->start(d, VyrmASFfmSIndex::LowPriority);
    QCOMPARE(index->runningFiles(), (QStringList{a, c}));
    // The repeated request leaves d in its place ahead of b, as the later of two low ones. It
    // serves only to trigger one more start decision, which then takes d.
    index->start(d, VyrmASFfmSIndex::LowPriority);
    QCOMPARE(index->runningFiles(), (QStringList{a, c, d}));
}

void TestFfmsIndex::discRule_data()
{
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("starts");
    QTest::newRow("next on another disc") << "discB/z" << true;
    QTest::newRow("next on no disc") << "hd/z" << true;
    QTest::newRow("next on the same disc") << "discA/z" << false;
}

// Two files on the same disc are not read at the same time. A blocked task keeps its place in the
// queue, while a later one on another disc, or on none, may pass it.
void TestFfmsIndex::discRule()
{
    QFETCH(QString, next);
    QFETCH(bool, starts);
    // Stands in for the real lookup: a path with a folder discA or discB lies on that disc, and
    // the function returns false for one that lies on no disc.
    Vyr::setDiscResolver([](const QString &path, QString &disc) {
        for (const QString &name : {QStringLiteral("discA"), QStringLiteral("discB")}) {
            if (path.contains(QLatin1Char('/') + name + QLatin1Char('/'))) {
                disc = QLatin1String("/media/") + name;
                return true;
            }
        }
        return false;
    });
    auto index = indexIn(idxDir);
    // Without a limit on the number of runs, only the disc rule can keep a task waiting.
    index->setMaxParallelTaskNum(-1);
    const QString running = sourceFile(QStringLiteral("discA/x"), "hang");
    const QString sameDisc = sourceFile(QStringLiteral("discA/y"), "hang");
    const QString other = sourceFile(next, "hang");
    QCOMPARE(index->start(running), 1);
    QCOMPARE(index->runningFiles(), QStringList(running));
    QCOMPARE(index->start(sameDisc, VyrmASFfmSIndex::NormalPriority), 1);
    QCOMPARE(index->queuedFiles(), QStringList(sameDisc));
    // Behind the blocked one in the queue.
    index->start(other, VyrmASFfmSIndex::LowPriority);
    QCOMPARE(index->runningFiles().contains(other), starts);
    QCOMPARE(index->queuedFiles().first(), sameDisc);
}

void TestFfmsIndex::listFormStartsTwoQueuesThird()
{
    auto index = indexIn(idxDir);
    const QString a = sourceFile(QStringLiteral("a"), "hang");
    const QString b = sourceFile(QStringLiteral("b"), "hang");
    const QString c = sourceFile(QStringLiteral("c"), "hang");
    // No limit is set here, so the default applies, and it lets two files run. The list form
    // returns 0 and leaves it to the host to look at the lists or states for what became of each
    // file.
    QCOMPARE(index->start(QStringList{a, b, c}, VyrmASFfmSIndex::NormalPriority), 0);
    QCOMPARE(index->runningFiles(), (QStringList{a, b}));
    QCOMPARE(index->queuedFiles(), QStringList(c));
}

void TestFfmsIndex::invalidPriority()
{
    auto index = indexIn(idxDir);
    index->setMaxParallelTaskNum(0);
    const auto three = static_cast<VyrmASFfmSIndex::IndexTaskPriority>(3);
    const auto negative = static_cast<VyrmASFfmSIndex::IndexTaskPriority>(-1);
    QCOMPARE(index->start(QStringLiteral("a"), three), 5);
    QCOMPARE(index->start(QStringLiteral("a"), negative), 5);
    // The list form returns 0 here as well, so an invalid priority shows only in the queue staying
    // empty; the form for one file answers 5.
    QCOMPARE(index->start(QStringList{QStringLiteral("a"), QStringLiteral("b")}, three), 0);
    QVERIFY(index->queuedFiles().isEmpty());
}

void TestFfmsIndex::changeTaskPriorityResults()
{
    auto index = indexIn(idxDir);
    index->setMaxParallelTaskNum(1);
    const QString a = sourceFile(QStringLiteral("a"), "hang");
    index->start(a);
    index->start(QStringLiteral("b"), VyrmASFfmSIndex::LowPriority);
    index->start(QStringLiteral("c"), VyrmASFfmSIndex::LowPriority);
    // Only a queued task can change its priority. A running file and an unknown one both give -1,
    // an invalid priority gives 5, and success gives 1.
    QCOMPARE(index->changeTaskPriority(a, VyrmASFfmSIndex::HighPriority), -1);
    QCOMPARE(index->changeTaskPriority(QStringLiteral("z"), VyrmASFfmSIndex::HighPriority), -1);
    QCOMPARE(index->changeTaskPriority(QStringLiteral("b"),
                                       static_cast<VyrmASFfmSIndex::IndexTaskPriority>(3)),
             5);
    // Before this call the order is c, b, as the later of two equal tasks stands first. Raised to
    // normal, b passes c, but it does not start because a fills the limit of 1.
    QCOMPARE(index->changeTaskPriority(QStringLiteral("b"), VyrmASFfmSIndex::NormalPriority), 1);
    QCOMPARE(index->queuedFiles(), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
}

void TestFfmsIndex::removeRunningKillsAndStartsNext()
{
    auto index = indexIn(idxDir);
    index->setMaxParallelTaskNum(1);
    const QString a = sourceFile(QStringLiteral("a"), "hang");
    const QString b = sourceFile(QStringLiteral("b"), "good");
    QSignalSpy finished(index.get(), &VyrmASFfmSIndex::processFinished);
    index->start(a);
    index->start(b);
    QCOMPARE(index->queuedFiles(), QStringList(b));
    // Waits until the tool has begun to write, so that remove() has a partial file to delete.
    QTRY_VERIFY(QFile::exists(index->createUniqueOutputFileName(a))); // the partial index

    QCOMPARE(index->remove(a), 1);
    QVERIFY(!QFile::exists(index->createUniqueOutputFileName(a)));
    // The next task is started within remove() itself, without waiting for the event loop to
    // report the end of the killed run.
    QCOMPARE(index->runningFiles(), QStringList(b));
    QVERIFY(finished.wait(5000));
    QTest::qWait(100); // the killed run's reports
    // Exactly one report, for b. A late report for a would make a listener count a file as done
    // that the host has withdrawn.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toString(), b);
    // A removed file is forgotten and not marked as failed, so state 5 is expected and not 4.
    QCOMPARE(index->indexFileState(a), 5);
    QVERIFY(index->failedFiles().isEmpty());
    QCOMPARE(index->indexFileState(b), 3);
}

void TestFfmsIndex::removeQueued()
{
    auto index = indexIn(idxDir);
    index->setMaxParallelTaskNum(0);
    index->start(QStringLiteral("a"));
    index->start(QStringLiteral("b"));
    // The list form returns how many files it really removed: a and b count, the unknown z does
    // not.
    QCOMPARE(
        index->remove(QStringList{QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("b")}),
        2);
    QVERIFY(index->queuedFiles().isEmpty());
    QCOMPARE(index->remove(QStringLiteral("a")), 0);
}

// An empty list stands for the default options. Given arguments replace those as a whole and are
// not added to them.
void TestFfmsIndex::toolArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("default") << QStringList()
                             << QStringList{QStringLiteral("-t"), QStringLiteral("-1"),
                                            QStringLiteral("-s"), QStringLiteral("3")};
    QTest::newRow("-x") << QStringList(QStringLiteral("-x")) << QStringList(QStringLiteral("-x"));
}

void TestFfmsIndex::toolArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, options);
    auto index = indexIn(idxDir);
    const QString a = sourceFile(QStringLiteral("a"), "good");
    QSignalSpy finished(index.get(), &VyrmASFfmSIndex::processFinished);
    index->start(a, VyrmASFfmSIndex::NormalPriority, arguments);
    QVERIFY(finished.wait(5000));
    // The source and then the index file follow the options in every case; a host passes options
    // only.
    const QStringList expected = options + QStringList{a, index->createUniqueOutputFileName(a)};
    QCOMPARE(toolCalls().last(), expected);
}

// The index file decides, not the exit code: exit 3 with a valid index counts as finished, while
// exit 0 without one, with a short one or with one of another version counts as failed.
void TestFfmsIndex::runOutcome_data()
{
    QTest::addColumn<QByteArray>("behaviour");
    QTest::addColumn<int>("state");
    QTest::newRow("valid index") << QByteArray("good 1") << 3;
    QTest::newRow("exit 0 without index") << QByteArray("none") << 4;
    QTest::newRow("short index") << QByteArray("short") << 4;
    QTest::newRow("stale version") << QByteArray("stale") << 4;
    QTest::newRow("exit 3 without index") << QByteArray("fail") << 4;
    QTest::newRow("exit 3 with valid index") << QByteArray("failvalid") << 3;
    QTest::newRow("endless progress output") << QByteArray("progress") << 3;
}

void TestFfmsIndex::runOutcome()
{
    QFETCH(QByteArray, behaviour);
    QFETCH(int, state);
    auto index = indexIn(idxDir);
    const QString a = sourceFile(QStringLiteral("a"), behaviour);
    QSignalSpy finished(index.get(), &VyrmASFfmSIndex::processFinished);
    // The entry is still there while receivers run.
    int stateDuringSignal = 0;
    // The signal is delivered directly, so the lambda runs in the middle of the manager's end
    // handling and sees the state a receiver would see.
    connect(index.get(), &VyrmASFfmSIndex::processFinished, this,
            [&] { stateDuringSignal = index->indexFileState(a); });
    // A tool that writes at once would give a valid index (3) before the check.
    qputenv("FAKEIDX_INDEX_DELAY_MS", "300");
    QCOMPARE(index->start(a), 1);
    QCOMPARE(index->indexFileState(a), 2);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toString(), a);
    // During the signal the file is still on the running list. A valid index is reported ahead of
    // that and gives 3; without one the state is still 2 and becomes 4 only after the receivers
    // have returned.
    QCOMPARE(stateDuringSignal, state == 3 ? 3 : 2);
    QCOMPARE(index->indexFileState(a), state);
    QCOMPARE(index->failedFiles().contains(a), state == 4);
    QVERIFY(index->runningFiles().isEmpty());
    if (state == 3)
        QCOMPARE(index->framRateType(a), behaviour == "good 1" ? 1 : 0);
}

// A run that crashes frees its place and marks the file as failed, but processFinished is not
// emitted for it. The one report expected here belongs to b, which could only start after a had
// gone.
void TestFfmsIndex::crashedRunIsFailedWithoutSignal()
{
    auto index = indexIn(idxDir);
    const QString a = sourceFile(QStringLiteral("a"), "crash");
    const QString b = sourceFile(QStringLiteral("b"), "good");
    index->setMaxParallelTaskNum(1);
    QSignalSpy finished(index.get(), &VyrmASFfmSIndex::processFinished);
    index->start(a);
    index->start(b);
    // The error report makes the start decision for b.
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toString(), b);
    QCOMPARE(index->indexFileState(a), 4);
    QCOMPARE(index->failedFiles(), QStringList(a));
}

void TestFfmsIndex::missingSourceVanishes()
{
    auto index = indexIn(idxDir);
    QSignalSpy finished(index.get(), &VyrmASFfmSIndex::processFinished);
    const QString gone = srcDir + QLatin1String("/gone");
    // The call answers 1 although the file does not exist. The task is accepted first and dropped
    // when its turn comes, which happens within this same call as nothing else is running.
    QCOMPARE(index->start(gone), 1);
    QVERIFY(index->queuedFiles().isEmpty());
    QVERIFY(index->runningFiles().isEmpty());
    // The dropped file is not marked as failed, and no signal follows, so a host cannot wait for a
    // report on it.
    QCOMPARE(index->indexFileState(gone), 5);
    QTest::qWait(50);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(indexRuns(), 0);
}

// With one run at a time, a queued file that vanished before its turn must
// not leave the files behind it waiting for a report that never comes.
void TestFfmsIndex::droppedTaskStartsTheNext()
{
    auto index = indexIn(idxDir);
    index->setMaxParallelTaskNum(1);
    const QString a = sourceFile(QStringLiteral("a"), "good");
    const QString b = sourceFile(QStringLiteral("b"), "good");
    const QString gone = sourceFile(QStringLiteral("gone"), "good");
    // The report of a run arrives through the event loop, which does not turn until the wait
    // below. The queue is therefore stable while it is checked, and the file can be deleted before
    // its turn, however fast the tool is.
    QCOMPARE(index->start(a, VyrmASFfmSIndex::LowPriority), 1);
    QCOMPARE(index->start(b, VyrmASFfmSIndex::LowPriority), 1);
    // Most recent first among equals: gone is next after a.
    QCOMPARE(index->start(gone, VyrmASFfmSIndex::LowPriority), 1);
    QCOMPARE(index->queuedFiles(), (QStringList{gone, b}));
    QVERIFY(QFile::remove(gone));
    QTRY_VERIFY_WITH_TIMEOUT(index->isFinished(b), 5000);
    QVERIFY(index->isFinished(a));
    QCOMPARE(index->indexFileState(gone), 5);
    QVERIFY(index->queuedFiles().isEmpty());
}

void TestFfmsIndex::runTimeIsBounded()
{
    auto index = indexIn(idxDir);
    // The default is two hours, 7200000 ms. The limit is given in milliseconds, as with the 300
    // below.
    QCOMPARE(index->runTimeLimit(), 2 * 60 * 60 * 1000);
    // Set before the start, so that the run of a begins under the short limit.
    index->setRunTimeLimit(300);
    const QString a = sourceFile(QStringLiteral("a"), "hang");
    const QString b = sourceFile(QStringLiteral("b"), "good");
    index->setMaxParallelTaskNum(1);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(index->start(a), 1);
    QCOMPARE(index->start(b), 1);
    // The hanging run would never end by itself, so reaching the failed state shows that it was
    // stopped by the time limit.
    QTRY_COMPARE_WITH_TIMEOUT(index->indexFileState(a), 4, 5000);
    QVERIFY(clock.elapsed() < 4000);
    // The killed run made room for the next one.
    QTRY_VERIFY_WITH_TIMEOUT(index->isFinished(b), 5000);
    QVERIFY(!QFile::exists(index->createUniqueOutputFileName(a)) || !index->isFinished(a));
}

// A relative name beginning with "-" gets "./" in front when it is handed to the tool. This
// concerns the argument only; the other names are passed unchanged.
void TestFfmsIndex::dashNamesReachToolAsPaths_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("passedSource");
    QTest::newRow("relative source") << "-x"
                                     << "idx"
                                     << "./-x";
    QTest::newRow("relative index folder") << "a"
                                           << "-idx"
                                           << "a";
    QTest::newRow("plain names unchanged") << "a"
                                           << "idx"
                                           << "a";
}

// A name beginning with "-" must reach the tool as a path, never as an option.
void TestFfmsIndex::dashNamesReachToolAsPaths()
{
    QFETCH(QString, source);
    QFETCH(QString, dir);
    QFETCH(QString, passedSource);
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tmp->path()));
    QVERIFY(QDir().mkpath(dir));
    QVERIFY(writeFile(source, "good\n"));
    {
        auto index = indexIn(dir);
        QSignalSpy finished(index.get(), &VyrmASFfmSIndex::processFinished);
        index->start(source);
        const bool ended = finished.wait(5000);
        // Entry 0 is the version query made by indexIn() and entry 1 is the index run. value()
        // gives an empty list if the run is missing, so the comparison fails where at() would
        // abort the program.
        const QStringList call = toolCalls().value(1);
        const QString indexFile = index->createUniqueOutputFileName(source);
        const bool finishedIndex = index->isFinished(source);
        // The results are collected first because the names are relative and need the working
        // directory. It is put back before the checks below, as each of them may leave the
        // function.
        QDir::setCurrent(previous);
        QVERIFY(ended);
        QVERIFY(finishedIndex);
        // createUniqueOutputFileName() still returns the name without the prefix, so the expected
        // argument has to be built from it here.
        const QString passedIndex =
            indexFile.startsWith(QLatin1Char('-')) ? QLatin1String("./") + indexFile : indexFile;
        QCOMPARE(call,
                 (QStringList{QStringLiteral("-t"), QStringLiteral("-1"), QStringLiteral("-s"),
                              QStringLiteral("3"), passedSource, passedIndex}));
    }
}

void TestFfmsIndex::versionFileIsOurs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("stored");
    QTest::newRow("link to a file elsewhere") << "link" << 4;
    QTest::newRow("dangling link") << "dangling" << 4;
    QTest::newRow("FIFO") << "fifo" << 0;
    QTest::newRow("folder") << "folder" << 0;
}

// The version check neither writes through a link nor blocks on a FIFO; a
// link is replaced by the folder's own version file.
void TestFfmsIndex::versionFileIsOurs()
{
    QFETCH(QString, kind);
    QFETCH(int, stored);
    const QString path = idxDir + QLatin1String("/indexversion.dat");
    const QString outside = tmp->filePath(QStringLiteral("outside.txt"));
    QVERIFY(writeFile(outside, "precious\n"));
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(outside, path));
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(tmp->filePath(QStringLiteral("nothing")), path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else
        QVERIFY(QDir().mkpath(path));
    QElapsedTimer clock;
    clock.start();
    auto index = indexIn(idxDir);
    QVERIFY(clock.elapsed() < 3000);
    QCOMPARE(index->toolVersion(), 4);
    QCOMPARE(readFile(outside), QByteArray("precious\n"));
    // Writing through the dangling link would have created its target, so this file must still be
    // missing.
    QVERIFY(!QFile::exists(tmp->filePath(QStringLiteral("nothing"))));
    QCOMPARE(index->readCurrIdxVer(), stored);
    if (stored)
        QVERIFY(!QFileInfo(path).isSymLink());
    // Nothing but the version file and what stood there: no temporary left.
    QCOMPARE(QDir(idxDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot |
                                    QDir::Hidden),
             QStringList(QStringLiteral("indexversion.dat")));
}

void TestFfmsIndex::indexFileIsOurs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to a valid index elsewhere") << "link";
}

void TestFfmsIndex::indexFileIsOurs()
{
    QFETCH(QString, kind);
    auto index = indexIn(idxDir);
    const QString a = sourceFile(QStringLiteral("a"), "good");
    const QString path = index->createUniqueOutputFileName(a);
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else {
        const QString outside = tmp->filePath(QStringLiteral("outside.ffindex"));
        // The index behind the link is well-formed with rate type 1, so following the link would
        // give 4 and 1 where -1 is expected twice.
        QVERIFY(writeFile(outside, indexHeader(128, 4, 1)));
        QVERIFY(QFile::link(outside, path));
    }
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(index->IndexHeaderInfo(a, VyrmASFfmSIndex::HeaderIndexVersion), -1);
    QCOMPARE(index->framRateType(a), -1);
    QVERIFY(!index->isFinished(a));
    // An entry that is not a regular file counts as no index at all: state 5, as for a file that
    // was never handled.
    QCOMPARE(index->indexFileState(a), 5);
    QVERIFY(clock.elapsed() < 3000);
}

void TestFfmsIndex::runningOrIndexedIsNotQueued()
{
    auto index = indexIn(idxDir);
    const QString a = sourceFile(QStringLiteral("a"), "hang");
    const QString b = sourceFile(QStringLiteral("b"), "good");
    // The source exists on disk here, so the header has to carry its real size and time; otherwise
    // the index would count as stale and b would be indexed again.
    QVERIFY(writeFile(index->createUniqueOutputFileName(b), indexHeaderFor(b, 4, 0)));
    QCOMPARE(index->start(a), 1);
    // start() answers 2 for a file that is already running and 3 for one with a valid index.
    // Neither enters the queue.
    QCOMPARE(index->start(a), 2);
    QCOMPARE(index->start(b), 3);
    QVERIFY(index->queuedFiles().isEmpty());
    QCOMPARE(index->runningFiles(), QStringList(a));
}

void TestFfmsIndex::unhandledFiles()
{
    auto index = indexIn(idxDir);
    QVERIFY(
        writeFile(index->createUniqueOutputFileName(QStringLiteral("b")), indexHeader(128, 4, 0)));
    const QStringList files = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                               QStringLiteral("a")};
    // The order is kept and a file named twice is returned twice; only those with a valid index
    // are left out.
    QCOMPARE(index->unhandledFiles(files),
             (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("a")}));
}

// With false only the queue is emptied and running tasks go on; with true the runs are killed as
// well. Files dropped either way are not reported and not marked as failed.
void TestFfmsIndex::clearAllTasks()
{
    auto index = indexIn(idxDir);
    const QString a = sourceFile(QStringLiteral("a"), "hang");
    QSignalSpy finished(index.get(), &VyrmASFfmSIndex::processFinished);
    index->setMaxParallelTaskNum(1);
    index->start(a);
    index->start(QStringLiteral("b"));
    // The partial index has to exist before the run is killed, or the last check would have
    // nothing to find.
    QTRY_VERIFY(QFile::exists(index->createUniqueOutputFileName(a)));
    QCOMPARE(index->clearAllTasks(false), false);
    QVERIFY(index->queuedFiles().isEmpty());
    QCOMPARE(index->runningFiles(), QStringList(a));
    index->start(QStringLiteral("b"));
    QCOMPARE(index->clearAllTasks(true), false);
    QVERIFY(index->runningFiles().isEmpty());
    QVERIFY(index->queuedFiles().isEmpty());
    // Turns the event loop so that a late report of the killed run would reach the spy.
    QTest::qWait(100);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(index->indexFileState(a), 5);
    // Index files are left as they are.
    QVERIFY(QFile::exists(index->createUniqueOutputFileName(a)));
}

void TestFfmsIndex::destructorKillsRuns()
{
    auto index = indexIn(idxDir);
    const QString a = sourceFile(QStringLiteral("a"), "hang");
    index->start(a);
    // Waits for the fake to log its call, since its process id is read from the last line of the
    // log.
    QTRY_COMPARE(indexRuns(), 1);
    const QList<QByteArray> lines = readFile(logPath).trimmed().split('\n');
    const pid_t pid = pid_t(lines.last().split('\t').first().toLongLong());
    QVERIFY(pid > 0);
    // Signal 0 delivers nothing and only asks whether the process exists, which makes sure that
    // the check after the reset means something.
    QCOMPARE(::kill(pid, 0), 0);
    index.reset();
    // A process that was killed but not waited for would still be found as a zombie. Failure here
    // shows that the destructor also collected it before returning.
    QCOMPARE(::kill(pid, 0), -1); // reaped
}

// ---------------------------------------------------------------------------

void TestFfmsIndex::listenerCallsAfterLastReport()
{
    VyrmASFfmSIndexListener listener;
    listener.indexObject()->setIndexFileDir(idxDir);
    // Nothing runs with the limit at 0, so the tests can emit processFinished themselves and
    // decide the order of the reports.
    listener.indexObject()->setMaxParallelTaskNum(0);
    Waiter w;
    listener.add(&w, {QStringLiteral("a"), QStringLiteral("b")});
    QCOMPARE(listener.indexObject()->queuedFiles(),
             (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    Q_EMIT listener.indexObject()->processFinished(QStringLiteral("b"));
    QCOMPARE(w.calls, 0);
    Q_EMIT listener.indexObject()->processFinished(QStringLiteral("a"));
    QCOMPARE(w.calls, 1);
    // The waiter has been served and a further report for the same file must not call it again.
    Q_EMIT listener.indexObject()->processFinished(QStringLiteral("a"));
    QCOMPARE(w.calls, 1);
}

void TestFfmsIndex::listenerTwoWaiters()
{
    VyrmASFfmSIndexListener listener;
    listener.indexObject()->setIndexFileDir(idxDir);
    listener.indexObject()->setMaxParallelTaskNum(0);
    Waiter first;
    Waiter second;
    listener.add(&first, {QStringLiteral("a")});
    listener.add(&second, {QStringLiteral("a"), QStringLiteral("b")});
    // One report counts for every waiter that listed the file: the first is done, while the second
    // still waits for b.
    Q_EMIT listener.indexObject()->processFinished(QStringLiteral("a"));
    QCOMPARE(first.calls, 1);
    QCOMPARE(second.calls, 0);
    QCOMPARE(listener.item(&second)->fileList(), QStringList(QStringLiteral("b")));
}

// add() hands the file to the manager, which does not start it because its index is valid. No run
// means no report and so no call; a host has to sort such files out beforehand, for instance with
// unhandledFiles().
void TestFfmsIndex::listenerIndexedFileNeverCalls()
{
    VyrmASFfmSIndexListener listener;
    listener.indexObject()->setIndexFileDir(idxDir);
    const QString a = sourceFile(QStringLiteral("a"), "good");
    QVERIFY(
        writeFile(listener.indexObject()->createUniqueOutputFileName(a), indexHeaderFor(a, 4, 0)));
    Waiter w;
    listener.add(&w, {a});
    QVERIFY(listener.indexObject()->queuedFiles().isEmpty());
    QVERIFY(listener.indexObject()->runningFiles().isEmpty());
    QTest::qWait(100);
    QCOMPARE(w.calls, 0);
    QCOMPARE(indexRuns(), 0);
}

void TestFfmsIndex::listenerDuplicateFile()
{
    VyrmASFfmSIndexListener listener;
    listener.indexObject()->setIndexFileDir(idxDir);
    const QString a = sourceFile(QStringLiteral("a"), "good");
    QSignalSpy finished(listener.indexObject(), &VyrmASFfmSIndex::processFinished);
    Waiter w;
    listener.add(&w, {a, a});
    QVERIFY(finished.wait(5000));
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(indexRuns(), 1);
    // The file is listed twice but runs once, and a report takes a single entry off the list. The
    // second entry therefore stays and the waiter is never called.
    QCOMPARE(listener.item(&w)->fileList(), QStringList(a));
    QCOMPARE(w.calls, 0);
}

void TestFfmsIndex::listenerUnknownReport()
{
    VyrmASFfmSIndexListener listener;
    listener.indexObject()->setIndexFileDir(idxDir);
    listener.indexObject()->setMaxParallelTaskNum(0);
    Waiter w;
    listener.add(&w, {QStringLiteral("a")});
    Q_EMIT listener.indexObject()->processFinished(QStringLiteral("z"));
    // File names are compared with regard to letter case, so a report for "A" does not count for
    // "a".
    Q_EMIT listener.indexObject()->processFinished(QStringLiteral("A"));
    QCOMPARE(listener.item(&w)->fileList(), QStringList(QStringLiteral("a")));
    QCOMPARE(w.calls, 0);
}

void TestFfmsIndex::listenerChangeTaskPriority()
{
    VyrmASFfmSIndexListener listener;
    VyrmASFfmSIndex *index = listener.indexObject();
    index->setIndexFileDir(idxDir);
    index->setMaxParallelTaskNum(0);
    const QString a = sourceFile(QStringLiteral("a"), "hang");
    const QString b = sourceFile(QStringLiteral("b"), "hang");
    index->start(QStringLiteral("c"), VyrmASFfmSIndex::NormalPriority);
    Waiter w;
    listener.add(&w, {a, b});
    // The waiter's files stand behind c, which has normal priority. Had they been added with the
    // same priority they would stand before it, so add() uses a lower one.
    QCOMPARE(index->queuedFiles(), (QStringList{QStringLiteral("c"), b, a}));
    listener.changeTaskPriority(&w, VyrmASFfmSIndex::HighPriority);
    // The change goes to each file of the waiter and high priority ignores the limit of 0, so both
    // start while c stays queued.
    QCOMPARE(index->runningFiles(), (QStringList{a, b}));
    QCOMPARE(index->queuedFiles(), QStringList(QStringLiteral("c")));
    Waiter stranger;
    // A waiter that was never added is ignored by both calls.
    listener.changeTaskPriority(&stranger, VyrmASFfmSIndex::HighPriority);
    listener.remove(&stranger);
}

void TestFfmsIndex::listenerForgetsDestroyedWaiter()
{
    VyrmASFfmSIndexListener listener;
    listener.indexObject()->setIndexFileDir(idxDir);
    listener.indexObject()->setMaxParallelTaskNum(0);
    auto *w = new Waiter;
    // After the delete below the address serves only as a key for the lookup and is never
    // dereferenced.
    const QObject *address = w;
    listener.add(w, {QStringLiteral("a")});
    QVERIFY(listener.item(address));
    QPointer<const VyrmASFfmSIndexListenerItem> item = listener.item(address);
    delete w;
    QVERIFY(!listener.item(address));
    // The QPointer becomes null when the item itself is destroyed, so this shows that the item was
    // deleted along with the waiter and not merely taken out of the lookup.
    QVERIFY(item.isNull());
    // No call reaches the destroyed waiter.
    Q_EMIT listener.indexObject()->processFinished(QStringLiteral("a"));

    Waiter again;
    listener.add(&again, {QStringLiteral("b")});
    QCOMPARE(listener.item(&again)->fileList(), QStringList(QStringLiteral("b")));
    listener.remove(&again);
    QVERIFY(!listener.item(&again));
    // Counts the child objects left on the listener, so an item that was only unlinked would be
    // noticed.
    QCOMPARE(listener.findChildren<VyrmASFfmSIndexListenerItem *>().size(), 0);
}

void TestFfmsIndex::listenerRealRun()
{
    VyrmASFfmSIndexListener listener;
    listener.indexObject()->setIndexFileDir(idxDir);
    const QString a = sourceFile(QStringLiteral("a"), "good");
    // This file ends without an index and fails. It is still reported, so the waiter is called
    // once although only one of its two files was indexed.
    const QString b = sourceFile(QStringLiteral("b"), "none");
    Waiter w;
    listener.add(&w, {a, b});
    QTRY_COMPARE(w.calls, 1);
    QVERIFY(listener.indexObject()->isFinished(a));
    QCOMPARE(listener.indexObject()->indexFileState(b), 4);
}

void TestFfmsIndex::listenerSingleton()
{
    VyrmASFfmSIndexListener *listener = VyrmASFfmSIndexListener::instance();
    QVERIFY(listener);
    QCOMPARE(VyrmASFfmSIndexListener::instance(), listener);
    // The manager is a child of the listener and is deleted with it, so a host must not delete it
    // or keep it beyond the listener's life.
    QCOMPARE(listener->indexObject()->parent(), listener);
    QVERIFY(!listener->parent());
}

// The tests need an application object, as the waits and the reports of the tool's process rely on
// Qt's event loop. The moc include that follows is needed because both Q_OBJECT classes are
// declared in a source file and not in a header.
VYRM_TEST_MAIN(QCoreApplication, TestFfmsIndex)
#include "tst_ffmsindex.moc"
