// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Diagnostic log, index and temporary file names, script text helpers.
#include "testsupport.h"

#include "vyreffectmodel.h"
#include "vyrmavsscriptgenerator.h"
#include "vyrmavsscriptutils.h"
#include "vyrmlog.h"
#include "vyrmscripttext.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Whether a log write before the application object existed left a file.
bool loggedWithoutApp = false;

// Leaves its finding in loggedWithoutApp, which logNeedsApplicationPath() reads once the tests
// run. A regular file of whatever name in the temporary directory counts as a log, so that
// directory has to be empty of files when this is called.
void logBeforeApp()
{
    writeLog("%s", "no application yet");
    loggedWithoutApp = !QDir(QDir::tempPath()).entryList(QDir::Files).isEmpty();
}

// A generator whose cacheDir is dir, as a script call leaves it.
void useCacheDir(VyrmAVSScriptGenerator &gen, const QString &dir)
{
    // The script goes to a folder that is deleted when this function returns, and with no items or
    // joints there is no media behind it. What the callers use afterwards is the state left in
    // gen.
    QTemporaryDir scripts;
    QVector<MediaInfo> items;
    QVector<VyrEffectModel *> joints;
    VideoAudioInfo info;
    gen.generateScript(items, joints, nullptr, info, VyrmAVSScriptGenerator::GEN_FULL,
                       scripts.filePath(QStringLiteral("s.avs")), dir);
}
} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot it is named after, which then runs once for each row.
class TestSupport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. The log tests
    // compare exact file sizes, counted from a log that starts out empty.
    void init() { TestTmpDir::clearLogs(); }

    void logEntryHasTwoLines();
    void logCutsLongText();
    void logRotatesAtLimit();
    void logReplacesOldSecondFile();
    void logFailsSilently();
    void logNeedsApplicationPath();
    void logIsNotWrittenThrough_data();
    void logIsNotWrittenThrough();
    void logRotationReplacesLinks();

    void indexName_data();
    void indexName();
    void indexNamesDiffer_data();
    void indexNamesDiffer();
    void indexNamesOfASeries();
    void itemCacheKey_data();
    void itemCacheKey();
    void cacheDirForms_data();
    void cacheDirForms();
    void tempFolder();
    void uniqueFileName();
    void roundTo4_data();
    void roundTo4();
    void processorCount();

    void lineFillsPlaces_data();
    void lineFillsPlaces();
    void literalForms_data();
    void literalForms();
    void bareValues_data();
    void bareValues();
    void numberForms();
};

void TestSupport::logEntryHasTwoLines()
{
    logFailure(VyrmFailure::ScriptNotOpened);
    const QString log = QString::fromUtf8(TestTmpDir::readLog());
    // \A and \z tie the pattern to the whole file, so a second entry or leftover text fails the
    // match. The text line is followed by an empty one, which gives the two line feeds at the end.
    static const QRegularExpression entry(
        QStringLiteral("\\Avyrmavsscriptgenerator\\(72\\): in generateScript : "
                       "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d 00000000\\n\\n\\z"));
    QVERIFY2(entry.match(log).hasMatch(), qPrintable(log));
}

void TestSupport::logCutsLongText()
{
    // Of the 2,000 characters 1,023 are kept. The line feed comes after the cut, so even a
    // shortened entry ends its line and takes 1,024 bytes in all.
    const QByteArray longText(2000, 'x');
    writeLog("%s", longText.constData());
    QCOMPARE(TestTmpDir::readLog(), QByteArray(1023, 'x') + '\n');
}

void TestSupport::logRotatesAtLimit()
{
    // 100 bytes a write: the 82nd takes the file from 8100 to 8200 bytes.
    const QByteArray line(99, 'y');
    // Each write is 99 characters and a line feed, so 81 of them give 8,100 bytes. That is still
    // below the limit, and no second file may exist yet.
    for (int i = 0; i < 81; ++i)
        writeLog("%s", line.constData());
    QCOMPARE(TestTmpDir::readLog().size(), 8100);
    QVERIFY(!QFile::exists(TestTmpDir::logPath(2)));

    // The size is looked at after the write: the entry that crosses the limit moves to the second
    // file with the others, 8,200 bytes in all, and the first file is left empty.
    writeLog("%s", line.constData());
    QCOMPARE(TestTmpDir::readLog().size(), 0);
    QCOMPARE(TestTmpDir::readLog(2).size(), 8200);

    // One entry after the rotation starts the first file afresh and leaves the second as it was.
    writeLog("next %d", 1);
    QCOMPARE(TestTmpDir::readLog(), QByteArray("next 1\n"));
    QCOMPARE(TestTmpDir::readLog(2).size(), 8200);
}

void TestSupport::logReplacesOldSecondFile()
{
    // A second file from an earlier rotation has to be in place before the writes, so that the
    // rotation meets an existing name.
    QFile old(TestTmpDir::logPath(2));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old entries\n");
    old.close();

    const QByteArray text(8191, 'z');
    // This write and the eight in the loop make nine of 1,001 bytes, line feed included. Eight
    // come to 8,008 bytes, below the limit; the ninth brings 9,009 and rotates. At 1,000
    // characters the text is short enough not to be cut.
    writeLog("%s", text.left(1000).constData());
    for (int i = 0; i < 8; ++i)
        writeLog("%s", text.left(1000).constData());
    const QByteArray second = TestTmpDir::readLog(2);
    QCOMPARE(second.size(), 9 * 1001);
    QVERIFY(!second.contains("old entries"));
}

void TestSupport::logFailsSilently()
{
    // A directory where the log file should be: the open fails.
    QVERIFY(QDir().mkpath(TestTmpDir::logPath(1)));
    logFailure(VyrmFailure::ScriptNotOpened);
    // The directory has to survive as it is: a failed open must neither replace it nor start a
    // rotation that would move it to the second name.
    QVERIFY(QFileInfo(TestTmpDir::logPath(1)).isDir());
    QVERIFY(!QFile::exists(TestTmpDir::logPath(2)));
    // rmdir() removes only an empty directory, so this also shows that nothing was put inside. It
    // frees the log's name for the tests that follow.
    QVERIFY(QDir().rmdir(TestTmpDir::logPath(1)));
}

void TestSupport::logIsNotWrittenThrough_data()
{
    // The column holds a keyword which logIsNotWrittenThrough() turns into the matching system
    // call; a keyword it does not compare with falls through to the FIFO branch.
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a file elsewhere") << "link";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("hard link to a file elsewhere") << "hardlink";
    QTest::newRow("FIFO") << "fifo";
}

// The log lies in a folder anyone can write to: a name put there in its
// place is neither written through, emptied, nor blocked on.
void TestSupport::logIsNotWrittenThrough()
{
    QFETCH(QString, kind);
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 8,190 bytes is two short of the 8,192 at which the log rotates. A single entry written
    // through the link would therefore change the contents and also cross the limit, which the
    // check for a second file would show.
    file.write(QByteArray(8190, 'v'));
    file.close();
    const QByteArray log = QFile::encodeName(TestTmpDir::logPath(1));
    const QByteArray target = QFile::encodeName(victim);
    // The log's name is taken before the first write, so the logger finds it occupied. The
    // dangling link points to a name beside the victim that does not exist; an open that follows
    // links and may create files would make it appear.
    if (kind == QLatin1String("link"))
        QCOMPARE(::symlink(target.constData(), log.constData()), 0);
    else if (kind == QLatin1String("dangling"))
        QCOMPARE(::symlink(QByteArray(target + ".new").constData(), log.constData()), 0);
    else if (kind == QLatin1String("hardlink"))
        QCOMPARE(::link(target.constData(), log.constData()), 0);
    else
        QCOMPARE(::mkfifo(log.constData(), 0644), 0);
    // Opening a FIFO for writing waits by default until a reader opens it, and there is none here.
    // All three log calls together have to return within two seconds.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i)
        logFailure(VyrmFailure::ScriptNotOpened);
    QVERIFY(clock.elapsed() < 2000);
    // The contents are compared byte for byte, since a file emptied and refilled, or one with an
    // entry appended, must both fail.
    QFile check(victim);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray(8190, 'v'));
    QVERIFY(!QFile::exists(victim + QLatin1String(".new")));
    QVERIFY(!QFile::exists(TestTmpDir::logPath(2)));
    // Takes away the planted name itself. For the links the target stays, to be deleted with its
    // temporary folder.
    QFile::remove(TestTmpDir::logPath(1));
}

// The second file is put in place by a rename: a link there is replaced, its
// target is left alone.
void TestSupport::logRotationReplacesLinks()
{
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("precious\n");
    file.close();
    // The first argument is the target and the second the name of the new link, so the second log
    // file starts as a symbolic link to the victim.
    QVERIFY(QFile::link(victim, TestTmpDir::logPath(2)));
    // Eight writes of 1023 bytes and a line feed reach the limit.
    const QByteArray text(1023, 'z');
    for (int i = 0; i < 8; ++i)
        writeLog("%s", text.constData());
    // 8 times 1,024 is 8,192 bytes: reaching the limit exactly is enough to rotate, it need not be
    // exceeded.
    QCOMPARE(TestTmpDir::readLog(2).size(), 8192);
    QVERIFY(!QFileInfo(TestTmpDir::logPath(2)).isSymLink());
    // The first name must be a regular file again straight after the rotation, before a further
    // entry is written.
    QVERIFY(QFileInfo(TestTmpDir::logPath(1)).isFile());
    QCOMPARE(TestTmpDir::readLog().size(), 0);
    QFile check(victim);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("precious\n"));
}

// The application object exists by the time a test slot runs, so the case cannot be set up here.
// The write was made by logBeforeApp(), and only its stored result is checked.
void TestSupport::logNeedsApplicationPath()
{
    QVERIFY(!loggedWithoutApp);
}

// The scripts and the index manager name an index file by this rule, and
// index folders hold files under these names: a change of the rule goes with
// a new makeidx version, which empties old folders.
void TestSupport::indexName_data()
{
    // The digits are written out rather than computed, so a changed rule fails here even if it is
    // still consistent with itself.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("digits");
    QTest::newRow("abc") << QStringLiteral("abc")
                         << QStringLiteral(
                                "13e228567e8249fce53337f25d7970de3bd68ab2653424c7b8f9fd05e33caedf");
    QTest::newRow("empty key")
        << QString()
        << QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    QTest::newRow("lone surrogate, as its code unit")
        << QString(QChar(0xd800))
        << QStringLiteral("205022e3428b7c8276cf247b36e4e512db5651e5cb3472c253d9ee893a8ac750");
}

void TestSupport::indexName()
{
    QFETCH(QString, key);
    QFETCH(QString, digits);
    // This overload takes the folder and the key as arguments and needs no generator object,
    // unlike the one used in itemCacheKey().
    QCOMPARE(VyrmAVSScriptGenerator::makeCacheFile(QStringLiteral("/idx/"), key),
             QStringLiteral("/idx/") + digits + QStringLiteral(".ffindex"));
}

// Pairs that shared one index file under the older digit rule, and keys as
// long as paths get: every key its own name, of one length.
void TestSupport::indexNamesDiffer_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("ep01 and ep10")
        << QStringLiteral("/media/ep01.mp4") << QStringLiteral("/media/ep10.mp4");
    QTest::newRow("a and q") << QStringLiteral("a") << QStringLiteral("q");
    QTest::newRow("zero nibbles and the empty key") << QStringLiteral("0P") << QString();
    // A lone surrogate has no valid UTF-8 form, and a conversion would put the same replacement in
    // both places. The names differ only if the key's code units themselves go into the rule.
    QTest::newRow("two lone surrogates") << QString(QChar(0xd800)) << QString(QChar(0xd801));
    QTest::newRow("DVD title and its source")
        << QStringLiteral("/d/VIDEO_TS?pgc=3128") << QStringLiteral("/d/VIDEO_TS");
    // 3 characters of folder, 282 of name and 4 of suffix make 289. The two keys differ in the
    // long middle part, while their beginnings and ends are the same.
    QTest::newRow("289 characters")
        << QStringLiteral("/m/") + QString(282, QLatin1Char('x')) + QStringLiteral(".mp4")
        << QStringLiteral("/m/") + QString(282, QLatin1Char('y')) + QStringLiteral(".mp4");
    QTest::newRow("4,000 characters")
        << QString(4000, QChar(0x4e2d)) << QString(4000, QChar(0x4e2e));
}

void TestSupport::indexNamesDiffer()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QString dir = QStringLiteral("/idx/");
    const QString a = VyrmAVSScriptGenerator::makeCacheFile(dir, first);
    const QString b = VyrmAVSScriptGenerator::makeCacheFile(dir, second);
    QVERIFY(a != b);
    static const QRegularExpression form(QStringLiteral("\\A/idx/[0-9a-f]{64}\\.ffindex\\z"));
    QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
    QVERIFY2(form.match(b).hasMatch(), qPrintable(b));
    // The same key has to give the same name on a second call, or an index made earlier would not
    // be found again.
    QCOMPARE(VyrmAVSScriptGenerator::makeCacheFile(dir, first), a);
}

// A camera's folder: 270 of these 1,000 shared a name under the digit rule.
void TestSupport::indexNamesOfASeries()
{
    // A set drops duplicates, so its size is the number of different names. The counter is padded
    // to four digits: 7 gives IMG_0007.MOV.
    QSet<QString> names;
    for (int n = 0; n < 1000; ++n)
        names.insert(VyrmAVSScriptGenerator::makeCacheFile(
            QStringLiteral("/idx/"),
            QStringLiteral("/card/DCIM/IMG_%1.MOV").arg(n, 4, 10, QLatin1Char('0'))));
    QCOMPARE(names.size(), 1000);
}

void TestSupport::itemCacheKey_data()
{
    QTest::addColumn<QVariantMap>("dvd");
    QTest::addColumn<int>("audioId"); // -1: no effect model
    QTest::addColumn<QString>("key");
    const QString url = QStringLiteral("/d/VIDEO_TS");
    // With no DVD parameters the key is the plain URL, and the model's audio ID of 128 is left
    // out.
    QTest::newRow("no DVD parameters, with a model") << QVariantMap() << 128 << url;
    // The audio ID follows the pgc value with no separator: 3 and 128 become "?pgc=3128".
    QTest::newRow("pgc and embedded audio")
        << QVariantMap{{QStringLiteral("pgc"), 3}} << 128 << url + QStringLiteral("?pgc=3128");
    QTest::newRow("pgc without a model")
        << QVariantMap{{QStringLiteral("pgc"), QStringLiteral("7")}} << -1
        << url + QStringLiteral("?pgc=7");
    QTest::newRow("no pgc, no model") << QVariantMap{{QStringLiteral("angle"), 1}} << -1 << url;
    // The audio ID is added even when there is no pgc: DVD parameters that are not empty and a
    // model are enough, so 5 directly follows the URL.
    QTest::newRow("no pgc, with a model")
        << QVariantMap{{QStringLiteral("angle"), 1}} << 5 << url + QStringLiteral("5");
}

void TestSupport::itemCacheKey()
{
    QFETCH(QVariantMap, dvd);
    QFETCH(int, audioId);
    QFETCH(QString, key);
    // The item holds a plain pointer to this model, so the model has to live until makeCacheFile()
    // has returned. In rows with -1 the ID set here plays no part, because the pointer stays null.
    VyrEffectModel model;
    model.setEmbededAudioID(audioId);
    MediaInfo item;
    item.properties.insert(QStringLiteral("url"), QStringLiteral("/d/VIDEO_TS"));
    item.dvdParams = dvd;
    item.effectModel = audioId >= 0 ? &model : nullptr;

    VyrmAVSScriptGenerator gen(nullptr);
    // The folder is given without its slash, and the expected name has one: the generator adds it
    // when it takes over the folder.
    useCacheDir(gen, QStringLiteral("/idx"));
    QCOMPARE(gen.makeCacheFile(item),
             VyrmAVSScriptGenerator::makeCacheFile(QStringLiteral("/idx/"), key));
}

void TestSupport::cacheDirForms_data()
{
    QTest::addColumn<QString>("cacheDir");
    QTest::addColumn<QString>("dir");
    QTest::newRow("without slash") << QStringLiteral("/tmp/c") << QStringLiteral("/tmp/c/");
    QTest::newRow("with slash") << QStringLiteral("/tmp/c/") << QStringLiteral("/tmp/c/");
    // A trailing backslash counts as the end of a folder name, so no slash is added after it.
    QTest::newRow("backslash kept") << QStringLiteral("/tmp/c\\") << QStringLiteral("/tmp/c\\");
    QTest::newRow("empty is the temporary directory")
        << QString() << QDir::tempPath() + QLatin1Char('/');
}

void TestSupport::cacheDirForms()
{
    QFETCH(QString, cacheDir);
    QFETCH(QString, dir);
    VyrmAVSScriptGenerator gen(nullptr);
    useCacheDir(gen, cacheDir);
    QCOMPARE(gen.makeCacheFile(QStringLiteral("abc")),
             VyrmAVSScriptGenerator::makeCacheFile(dir, QStringLiteral("abc")));
    // The comparison above has makeCacheFile() on both sides and would miss a change to the folder
    // made by both overloads. This line holds the result against the folder as written in the
    // table.
    QVERIFY(gen.makeCacheFile(QStringLiteral("abc")).startsWith(dir));
}

void TestSupport::tempFolder()
{
    const QString fallback = QDir::tempPath() + QStringLiteral("/avs_temp");
    // With false the path is only worked out; with true the folder is made as well. The order
    // matters, since the check that nothing was created has to come before the call that creates
    // it.
    QCOMPARE(VyrmAVSScriptGenerator::getAVSScriptGeneratorTempPath(QString(), false), fallback);
    QVERIFY(!QFileInfo::exists(fallback));
    QCOMPARE(VyrmAVSScriptGenerator::getAVSScriptGeneratorTempPath(QString(), true), fallback);
    QVERIFY(QFileInfo(fallback).isDir());

    // "/avs_temp" is appended without a look at the end of the base, so a base ending in a slash
    // gives two in a row. The file system takes them as one, as the isDir() check shows.
    QTemporaryDir base;
    QCOMPARE(
        VyrmAVSScriptGenerator::getAVSScriptGeneratorTempPath(base.path() + QLatin1Char('/'), true),
        base.path() + QStringLiteral("//avs_temp"));
    QVERIFY(QFileInfo(base.filePath(QStringLiteral("avs_temp"))).isDir());
    // Only one level is made.
    const QString deep = base.filePath(QStringLiteral("no/such"));
    // The parent "no/such" is missing, so making the folder would need several levels. The
    // returned path is of no interest here, only that nothing appeared on disk.
    VyrmAVSScriptGenerator::getAVSScriptGeneratorTempPath(deep, true);
    QVERIFY(!QFileInfo::exists(deep));
}

void TestSupport::uniqueFileName()
{
    // The name is a UUID in braces with lowercase digits. The folder is given once without and
    // once with its slash, and both must lead to a single slash before the brace.
    static const QRegularExpression form(QStringLiteral(
        "\\A/w/\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}\\.png\\z"));
    const QString a = makeUniqueFileName(QStringLiteral("/w"), QStringLiteral(".png"));
    const QString b = makeUniqueFileName(QStringLiteral("/w/"), QStringLiteral(".png"));
    QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
    QVERIFY2(form.match(b).hasMatch(), qPrintable(b));
    QVERIFY(a != b);
}

void TestSupport::roundTo4_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // Values go down to the next multiple of 4, not towards zero: 10 gives 8, but -5 gives -8
    // where a truncating division would give -4. Text that is not a number counts as 0.
    QTest::newRow("10") << QStringLiteral("10") << QStringLiteral("8");
    QTest::newRow("-5") << QStringLiteral("-5") << QStringLiteral("-8");
    QTest::newRow("not a number") << QStringLiteral("x") << QStringLiteral("0");
    QTest::newRow("multiple of 4") << QStringLiteral("720") << QStringLiteral("720");
    QTest::newRow("empty") << QString() << QStringLiteral("0");
}

void TestSupport::roundTo4()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(roundTo4Multi(in), out);
}

void TestSupport::processorCount()
{
    const int count = VyrmAvsScriptUtils::cpuNumber();
    // The processors online, as sysctl's count on macOS: Qt 6's
    // idealThreadCount() counts only those this process may run on.
    QCOMPARE(count, int(qMax(1L, sysconf(_SC_NPROCESSORS_ONLN))));
    // A second call has to report the same count as the first.
    QCOMPARE(VyrmAvsScriptUtils::cpuNumber(), count);
}

void TestSupport::lineFillsPlaces_data()
{
    using Arg = VyrmScriptText::Arg;
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    // The lines are built here in the table, because the number and kinds of the values differ
    // from row to row; lineFillsPlaces() only compares the finished texts.
    QTest::newRow("ascending numbers")
        << VyrmScriptText::line("%2-%1", {1, 2}) << QStringLiteral("2-1");
    // Values go to the place numbers in ascending order, not by the number itself: with 5 absent,
    // %6 is the fifth place and takes the fifth value.
    QTest::newRow("gap in the numbers")
        << VyrmScriptText::line("a%1 b%2 c%3 d%4 e%6", {1, 2, 3, 4, 5})
        << QStringLiteral("a1 b2 c3 d4 e5");
    QTest::newRow("same place twice")
        << VyrmScriptText::line("f(%1, %1)", {7}) << QStringLiteral("f(7, 7)");
    QTest::newRow("a value holding %1 is not read again")
        << VyrmScriptText::line("%1 %2", {Arg::raw(QStringLiteral("%2")), 9})
        << QStringLiteral("%2 9");
    // A literal brings its own quotes, so those written around the place are dropped with it.
    // Otherwise the expression with Chr(34) would end up inside a string.
    QTest::newRow("literal takes the quotes")
        << VyrmScriptText::line("f(\"%1\")", {Arg::literal(QStringLiteral("a\"b"))})
        << QStringLiteral("f(\"a\" + Chr(34) + \"b\")");
    QTest::newRow("literal without quotes around")
        << VyrmScriptText::line("f(%1)", {Arg::literal(QStringLiteral("a"))})
        << QStringLiteral("f(\"a\")");
    QTest::newRow("percent in a literal")
        << VyrmScriptText::line("f(\"%1\", %2)", {Arg::literal(QStringLiteral("%2%")), 3})
        << QStringLiteral("f(\"%2%\", 3)");
}

void TestSupport::lineFillsPlaces()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

void TestSupport::literalForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("literal");
    QTest::newRow("plain") << QStringLiteral("/m/a b.mp4") << QStringLiteral("\"/m/a b.mp4\"");
    QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
    QTest::newRow("quote inside") << QStringLiteral("a\"b")
                                  << QStringLiteral("\"a\" + Chr(34) + \"b\"");
    // No empty "" pieces are written beside a Chr() at either end. Only a text that is empty as a
    // whole becomes "".
    QTest::newRow("quote first and last")
        << QStringLiteral("\"x\"") << QStringLiteral("Chr(34) + \"x\" + Chr(34)");
    QTest::newRow("line breaks") << QStringLiteral("a\r\nb")
                                 << QStringLiteral("\"a\" + Chr(13) + Chr(10) + \"b\"");
    // The quote, which would end the string, and the line feeds, which would start new statements,
    // leave the quoted parts as Chr(34) and Chr(10). What remains between them is plain text to
    // the script.
    QTest::newRow("statement attempt")
        << QStringLiteral("x\")\nKillVideo()\n#")
        << QStringLiteral("\"x\" + Chr(34) + \")\" + Chr(10) + \"KillVideo()\" + Chr(10) + \"#\"");
    QTest::newRow("non-ASCII kept")
        << QStringLiteral("/m/\u00e9t\u00e9.mp4") << QStringLiteral("\"/m/\u00e9t\u00e9.mp4\"");
}

void TestSupport::literalForms()
{
    QFETCH(QString, text);
    QFETCH(QString, literal);
    QCOMPARE(VyrmScriptText::literal(text), literal);
}

void TestSupport::bareValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    // Numbers and comma-separated lists of numbers go into the script without quotes, spelled as
    // they came: "-.5" is not rewritten as "-0.5".
    QTest::newRow("integer") << QStringLiteral("12") << QStringLiteral("12");
    QTest::newRow("real") << QStringLiteral("1.5") << QStringLiteral("1.5");
    QTest::newRow("negative") << QStringLiteral("-.5") << QStringLiteral("-.5");
    QTest::newRow("per channel") << QStringLiteral("1.0, 0.5") << QStringLiteral("1.0, 0.5");
    // A value that is not purely numeric falls back to the literal form, so the script sees a
    // string and not a call. The empty value takes the same way and becomes "".
    QTest::newRow("code") << QStringLiteral("1) + Eval(\"x\"")
                          << QStringLiteral("\"1) + Eval(\" + Chr(34) + \"x\" + Chr(34)");
    QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
}

void TestSupport::bareValues()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(VyrmScriptText::line("%1", {VyrmScriptText::Arg::bare(value)}), written);
}

void TestSupport::numberForms()
{
    QCOMPARE(VyrmScriptText::general(25), QStringLiteral("25"));
    QCOMPARE(VyrmScriptText::general(29.97), QStringLiteral("29.97"));
    QCOMPARE(VyrmScriptText::general(23.976), QStringLiteral("23.976"));
    // 30000/1001 is 29.97002997..., which is shortened to 29.97 with no trailing zeros. fixed3()
    // below differs in keeping three decimals, so 1.5 becomes 1.500.
    QCOMPARE(VyrmScriptText::general(30000.0 / 1001.0), QStringLiteral("29.97"));
    QCOMPARE(VyrmScriptText::general(0), QStringLiteral("0"));
    QCOMPARE(VyrmScriptText::fixed3(1.3333333), QStringLiteral("1.333"));
    QCOMPARE(VyrmScriptText::fixed3(1.5), QStringLiteral("1.500"));
    QCOMPARE(VyrmScriptText::fixed3(16.0 / 9.0), QStringLiteral("1.778"));
    QCOMPARE(VyrmScriptText::truncated(-12.5), -12);
    QCOMPARE(VyrmScriptText::truncated(162.9), 162);
    // Converting a double outside the range of int is undefined in C++, so such values are held at
    // the nearest end of the range, and NaN becomes 0. Values in range lose their fraction towards
    // zero: -12.5 gives -12.
    QCOMPARE(VyrmScriptText::truncated(1e300), std::numeric_limits<int>::max());
    QCOMPARE(VyrmScriptText::truncated(-1e300), std::numeric_limits<int>::min());
    QCOMPARE(VyrmScriptText::truncated(std::nan("")), 0);
}

// logBeforeApp() is handed to the macro because it has to run ahead of the QCoreApplication. The
// .moc include below is needed since the Q_OBJECT class is defined in a source file, not a header.
VYRM_TEST_MAIN_WITH(QCoreApplication, TestSupport, logBeforeApp())

#include "tst_support.moc"
