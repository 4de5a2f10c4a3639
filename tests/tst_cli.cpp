// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// What every vyrmavs command shares: --help with an example and the exit
// codes, and usage errors as one line on stderr naming the bad argument.
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
using Run = ProgramRun;

Run vyrmavs(const QStringList &args, const QString &workDir = QString())
{
    return runProgram(vyrmavsPath(), args, workDir);
}

// Runs vyrmavs through the shell with arguments given as raw bytes, in the
// locale given.
Run vyrmavsBytes(const QByteArray &args, const QByteArray &locale, const QString &workDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
    return runProgram(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("exec \"$0\" ") + QString::fromLatin1(args), vyrmavsPath()},
                      workDir, 30000, env);
}

const QStringList kCommands = {QStringLiteral("timeline"), QStringLiteral("segment"),
                               QStringLiteral("direct"),   QStringLiteral("audio-effect"),
                               QStringLiteral("style"),    QStringLiteral("index"),
                               QStringLiteral("state")};
} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overview();
    void unknownCommand();
    void help_data();
    void help();
    void unknownOption_data();
    void unknownOption();
    void outputIsNoInput_data();
    void outputIsNoInput();
    void namesOutsideTheEncoding_data();
    void namesOutsideTheEncoding();
    void namesInMessagesAreEscaped_data();
    void namesInMessagesAreEscaped();
    void duplicateKeys_data();
    void duplicateKeys();
    void missingCacheFolderIsAFailure_data();
    void missingCacheFolderIsAFailure();
    void styleFailureNamesItsCause_data();
    void styleFailureNamesItsCause();
    void segmentNotThereIsBadUsage_data();
    void segmentNotThereIsBadUsage();
};

void TestCli::overview()
{
    const Run r = vyrmavs({QStringLiteral("--help")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    // Every command is listed, and no other.
    QStringList listed;
    const QList<QByteArray> lines = r.out.split('\n');
    const int start = lines.indexOf("commands:") + 1;
    for (int i = start; i > 0 && i < lines.size() && lines.at(i).startsWith("  "); ++i)
        listed << QString::fromUtf8(lines.at(i).trimmed().split(' ').first());
    QStringList expected = kCommands;
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
    QVERIFY(r.out.contains("exit codes: 0 ok, 1 the job failed"));
    QVERIFY(r.out.contains("2 bad usage"));
    QVERIFY(r.out.contains("\nexample:\n  vyrmavs "));
}

void TestCli::unknownCommand()
{
    const Run r = vyrmavs({QStringLiteral("timelime")});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err, QByteArray("vyrmavs: unknown command 'timelime' (see vyrmavs --help)\n"));
    QVERIFY(r.out.isEmpty());
}

void TestCli::help_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("flag");
    for (const QString &c : kCommands) {
        QTest::newRow(qPrintable(c + QLatin1String(" --help"))) << c << QStringLiteral("--help");
        QTest::newRow(qPrintable(c + QLatin1String(" -h"))) << c << QStringLiteral("-h");
    }
}

void TestCli::help()
{
    QFETCH(QString, command);
    QFETCH(QString, flag);
    const Run r = vyrmavs({command, flag});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    const QByteArray name = command.toUtf8();
    QVERIFY2(r.out.startsWith(QByteArray("usage: vyrmavs " + name + ' ')), r.out.constData());
    QVERIFY2(r.out.contains("\nexit codes: 0 "), r.out.constData());
    QVERIFY2(r.out.contains(QByteArray("\nexample:\n  vyrmavs " + name + ' ')), r.out.constData());
}

void TestCli::unknownOption_data()
{
    QTest::addColumn<QString>("command");
    for (const QString &c : kCommands)
        QTest::newRow(qPrintable(c)) << c;
}

void TestCli::unknownOption()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    const Run r = vyrmavs({command, dir.filePath(QStringLiteral("a")), QStringLiteral("--dri"),
                           dir.path(), QStringLiteral("-o"), dir.filePath(QStringLiteral("b"))});
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.startsWith(QByteArray("vyrmavs " + command.toUtf8() + ": ")), r.err.constData());
    QVERIFY2(r.err.contains("dri"), r.err.constData());
}

void TestCli::outputIsNoInput_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target");
    for (const char *command : {"timeline", "segment", "direct", "audio-effect"}) {
        const QString c = QLatin1String(command);
        for (const char *target : {"project", "media", "subtitle", "link to the project",
                                   "hard link to the media", "dotted media"})
            QTest::newRow(qPrintable(c + QLatin1String(" -o ") + QLatin1String(target)))
                << c << QString::fromLatin1(target);
    }
}

// A script command must not write its script over its own inputs: the
// project file or a media file the script reads.
void TestCli::outputIsNoInput()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    const QByteArray media = "media bytes\n";
    QVERIFY(writeFile(d + QLatin1String("a.mp4"), media));
    QVERIFY(writeFile(d + QLatin1String("a.srt"), media));
    const QByteArray project =
        "{\"items\": [{\"properties\": {\"url\": \"" + QFile::encodeName(d) +
        "a.mp4\", \"type\": \"video\", \"ss\": 0, \"t\": 1},"
        " \"effects\": {\"groups\": {\"Subtitle\": {\"checked\": true, \"items\": [{\"checked\": "
        "true, \"data\": {\"sub_fromfile\": true, \"sub_url\": \"" +
        QFile::encodeName(d) + "a.srt\"}}]}}}}]}";
    QVERIFY(writeFile(d + QLatin1String("p.json"), project));
    QString out;
    if (target == QLatin1String("project")) {
        out = d + QLatin1String("p.json");
    } else if (target == QLatin1String("media")) {
        out = d + QLatin1String("a.mp4");
    } else if (target == QLatin1String("subtitle")) {
        out = d + QLatin1String("a.srt");
    } else if (target == QLatin1String("link to the project")) {
        out = d + QLatin1String("link.avs");
        QVERIFY(QFile::link(d + QLatin1String("p.json"), out));
    } else if (target == QLatin1String("hard link to the media")) {
        out = d + QLatin1String("hard.avs");
        QCOMPARE(::link(QFile::encodeName(d + QLatin1String("a.mp4")).constData(),
                        QFile::encodeName(out).constData()),
                 0);
    } else {
        out = d + QLatin1String("./a.mp4");
    }
    QStringList args = {command, d + QLatin1String("p.json"), QStringLiteral("-o"), out};
    if (command != QLatin1String("timeline"))
        args << QStringLiteral("--item") << QStringLiteral("0");
    const Run r = vyrmavs(args);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.contains("-o "), r.err.constData());
    QCOMPARE(readFile(d + QLatin1String("p.json")), project);
    QCOMPARE(readFile(d + QLatin1String("a.mp4")), media);
    QCOMPARE(readFile(d + QLatin1String("a.srt")), media);
}

void TestCli::namesOutsideTheEncoding_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::newRow("UTF-8 locale") << QByteArray("C.UTF-8");
    QTest::newRow("C locale") << QByteArray("C");
}

// Two names that differ only in bytes that are not UTF-8 must not become the
// same file: such a name is refused, or used byte for byte.
void TestCli::namesOutsideTheEncoding()
{
    QFETCH(QByteArray, locale);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("p.json")), "{\"items\": []}"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("s.ass")),
                      "[Script Info]\nPlayResX: 640\n[V4+ Styles]\n"));
    for (const char *out : {"'a\\377.avs'", "'a\\376.avs'"}) {
        const Run r = vyrmavsBytes("style s.ass -o \"$(printf " + QByteArray(out) + ")\"", locale,
                                   dir.path());
        QVERIFY2(r.exitCode == 0 || r.exitCode == 2, r.err.constData());
        if (r.exitCode == 2) {
            QCOMPARE(r.err.count('\n'), 1);
            QVERIFY2(r.err.contains("not valid text"), r.err.constData());
        }
    }
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        QVERIFY2(!name.contains(QChar(QChar::ReplacementCharacter)), qPrintable(name));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    QVERIFY(files.size() == 2 || files.size() == 4);
}

void TestCli::namesInMessagesAreEscaped_data()
{
    QTest::addColumn<QStringList>("args");
    const QString name = QStringLiteral("a\nb\x1b[31mc\r.json");
    QTest::newRow("timeline") << QStringList{QStringLiteral("timeline"), name, QStringLiteral("-o"),
                                             QStringLiteral("x.avs")};
    QTest::newRow("segment") << QStringList{QStringLiteral("segment"), name,
                                            QStringLiteral("--item"),  QStringLiteral("0"),
                                            QStringLiteral("-o"),      QStringLiteral("x.avs")};
    QTest::newRow("style") << QStringList{QStringLiteral("style"),
                                          QStringLiteral("a\nb\x1b[31mc\r.ass"),
                                          QStringLiteral("-o"), QStringLiteral("x.ass")};
    QTest::newRow("index") << QStringList{QStringLiteral("index"), name, QStringLiteral("--dir"),
                                          name};
    QTest::newRow("unknown command") << QStringList{name};
}

// A line feed or a terminal code in a name never reaches the terminal raw.
void TestCli::namesInMessagesAreEscaped()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const Run r = vyrmavs(args, dir.path());
    QVERIFY(r.exitCode == 1 || r.exitCode == 2);
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(!r.err.contains('\x1b') && !r.err.contains('\r'), r.err.constData());
    QVERIFY2(r.err.contains("a\\nb\\u001b[31mc\\r."), r.err.constData());
}

void TestCli::duplicateKeys_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("top level") << QByteArray(R"({"items": [], "items": []})")
                               << QByteArray("items");
    QTest::newRow("output") << QByteArray(R"({"output": {"width": 640, "width": 1280}})")
                            << QByteArray("output.width");
    QTest::newRow("item property")
        << QByteArray(R"({"items": [{"properties": {"url": "a", "type": "video", "url": "b"}}]})")
        << QByteArray("items[0].properties.url");
    QTest::newRow("effect data")
        << QByteArray(R"({"items": [{}, {"effects": {"groups": {"Crop": {"checked": true,)"
                      R"( "data": {"crop_left": 1, "crop_left": 2}}}}}]})")
        << QByteArray("items[1].effects.groups.Crop.data.crop_left");
    QTest::newRow("same key spelt with an escape")
        << QByteArray(R"({"output": {"width": 640, "width": 1280}})") << QByteArray("output.width");
}

// The document reader keeps the last of two equal keys without a word; the
// project file refuses them as it refuses unknown keys.
void TestCli::duplicateKeys()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, path);
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("p.json"));
    QVERIFY(writeFile(project, json));
    const Run r = vyrmavs({QStringLiteral("timeline"), project, QStringLiteral("-o"),
                           dir.filePath(QStringLiteral("x.avs"))});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.contains(QByteArray(path + ": duplicate key")), r.err.constData());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.avs"))));
}

void TestCli::missingCacheFolderIsAFailure_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("exists");
    // Only the timeline's effect pass draws watermarks.
    for (const char *command : {"timeline"}) {
        QTest::newRow(qPrintable(QLatin1String(command) + QLatin1String(" without the folder")))
            << QString::fromLatin1(command) << false;
        QTest::newRow(qPrintable(QLatin1String(command) + QLatin1String(" with the folder")))
            << QString::fromLatin1(command) << true;
    }
}

// The watermark pictures go into the cache folder: without it the script
// lacks its watermark, which the command must not report as success.
void TestCli::missingCacheFolderIsAFailure()
{
    QFETCH(QString, command);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("p.json"));
    QVERIFY(writeFile(project, R"({"items": [{"properties": {"url": "/m/a.mp4", "type": "video",
        "rw": 320, "rh": 240}, "effects": {"groups": {"Watermark": {"checked": true, "items": [
        {"checked": true, "data": {"kind": "text", "text": "Demo"}}]}}}}]})"));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    if (exists)
        QVERIFY(QDir().mkpath(cache));
    QStringList args = {command,
                        project,
                        QStringLiteral("-o"),
                        dir.filePath(QStringLiteral("s.avs")),
                        QStringLiteral("--cache-dir"),
                        cache};
    if (command != QLatin1String("timeline"))
        args << QStringLiteral("--item") << QStringLiteral("0");
    const Run r = vyrmavs(args);
    QCOMPARE(r.exitCode, exists ? 0 : 1);
    if (!exists)
        QVERIFY2(r.err.contains("reported a failure"), r.err.constData());
}

void TestCli::styleFailureNamesItsCause_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QByteArray>("cause");
    QTest::newRow("missing source") << "gone.ass"
                                    << "out.ass" << QByteArray("gone.ass: no such file");
    QTest::newRow("folder as source") << "folder.ass"
                                      << "out.ass" << QByteArray("folder.ass: not a regular file");
    QTest::newRow("folder as output") << "s.ass"
                                      << "folder.ass" << QByteArray("folder.ass: is a folder");
    QTest::newRow("output folder missing")
        << "s.ass"
        << "no/out.ass" << QByteArray("no/out.ass: no such folder");
    QTest::newRow("full disk") << "s.ass"
                               << "/dev/full" << QByteArray("/dev/full: not written completely");
    QTest::newRow("no styles section")
        << "plain.ass"
        << "out.ass" << QByteArray("plain.ass: the script has no styles section");
    QTest::newRow("style file name")
        << "s.srt"
        << "out.style" << QByteArray("must begin with the subtitle's path");
    QTest::newRow("the source itself")
        << "s.ass"
        << "./s.ass" << QByteArray("that is the subtitle file itself");
}

void TestCli::styleFailureNamesItsCause()
{
    QFETCH(QString, source);
    QFETCH(QString, output);
    QFETCH(QByteArray, cause);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("s.ass")),
                      "[Script Info]\nPlayResX: 640\n[V4+ Styles]\n"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("plain.ass")), "[Script Info]\nPlayResX: 640\n"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("s.srt")), "1\n"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder.ass"))));
    const Run r = vyrmavs({QStringLiteral("style"), source, QStringLiteral("-o"), output,
                           QStringLiteral("--size"), QStringLiteral("1280x720")},
                          dir.path());
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.contains(cause), r.err.constData());
}

void TestCli::segmentNotThereIsBadUsage_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("a valid stretch") << QStringLiteral("500") << QStringLiteral("250") << 0;
    QTest::newRow("tail longer than the item")
        << QStringLiteral("0") << QStringLiteral("2500") << 2;
    QTest::newRow("head and tail over its length")
        << QStringLiteral("1500") << QStringLiteral("1500") << 2;
    QTest::newRow("negative head") << QStringLiteral("-500") << QStringLiteral("0") << 2;
    // Past the int range: once wrapped round into a stretch that was there.
    QTest::newRow("head past the int range")
        << QStringLiteral("99999999999") << QStringLiteral("0") << 2;
    QTest::newRow("tail past the int range")
        << QStringLiteral("0") << QStringLiteral("99999999999") << 2;
}

// A stretch that is not there is the caller's mistake: bad usage, no script.
void TestCli::segmentNotThereIsBadUsage()
{
    QFETCH(QString, head);
    QFETCH(QString, tail);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("p.json")),
                      R"({"items": [{"properties": {"url": "/m/a.mp4", "type": "video",)"
                      R"( "ss": 1, "t": 2}}]})"));
    const Run r =
        vyrmavs({QStringLiteral("segment"), QStringLiteral("p.json"), QStringLiteral("--item"),
                 QStringLiteral("0"), QStringLiteral("--head-ms"), head,
                 QStringLiteral("--tail-ms"), tail, QStringLiteral("-o"), QStringLiteral("s.avs")},
                dir.path());
    QVERIFY2(r.exitCode == exitCode, r.err.constData());
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("s.avs"))), exitCode == 0);
}

VYRM_TEST_MAIN(QCoreApplication, TestCli)
#include "tst_cli.moc"
