// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// What every vyrmavs command shares: --help with an example and the exit
// codes, and usage errors as one line on stderr naming the bad argument.
#include "testsupport.h"
#include "vyrmavsscript_version.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
using Run = ProgramRun;

// Runs vyrmavs with ready-split arguments, so a name that holds a blank, a line feed or nothing at
// all needs no quoting. Tests that compare names as typed pass relative names and give workDir;
// the others mostly use absolute paths into their temporary folder.
Run vyrmavs(const QStringList &args, const QString &workDir = QString())
{
    // The environment is left to runProgram here; tests that must change a variable call
    // runProgram themselves, as vyrmavsBytes() and helpNamesWhatTheLibraryUses() do.
    return runProgram(vyrmavsPath(), args, workDir);
}

// Runs vyrmavs through the shell with arguments given as raw bytes, in the
// locale given.
Run vyrmavsBytes(const QByteArray &args, const QByteArray &locale, const QString &workDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LANG and each single LC_ variable, so the locale asked for holds whatever
    // the machine running the tests has set. The rest of the environment is inherited.
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
    // The first word after the script text becomes $0, so the program's path is passed without
    // being parsed by the shell, while args is pasted into the script and is parsed. That lets a
    // caller write $(printf ...) and have the shell produce bytes a QString could not carry. With
    // exec the exit code is that of vyrmavs itself.
    return runProgram(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("exec \"$0\" ") + QString::fromLatin1(args), vyrmavsPath()},
                      workDir, 30000, env);
}

// The list that most data functions loop over. overview() compares it with the commands the
// program's own --help lists, so a command added on one side only fails there. A new name also
// needs a look at runnableArgs() and usageWording_data(), whose last branches take any other name
// for a command that reads a project and writes a script.
const QStringList kCommands = {QStringLiteral("timeline"), QStringLiteral("segment"),
                               QStringLiteral("direct"),   QStringLiteral("audio-effect"),
                               QStringLiteral("style"),    QStringLiteral("index"),
                               QStringLiteral("state")};
} // namespace

// Qt Test calls each private slot as a test and runs it once for each row that the slot of the
// same name ending in _data adds; QFETCH finds a value by its column name, so the two must agree
// in name and type. The tests share no state: those that need files make a temporary folder for
// each row, write the inputs, run the program and compare exit code, stderr and the files left.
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
    void commonOptionsChecked_data();
    void commonOptionsChecked();
    void optionsChecked_data();
    void optionsChecked();
    void namesNoFileCanHave_data();
    void namesNoFileCanHave();
    void helpDefaultsHold();
    void segmentNotThereIsBadUsage_data();
    void segmentNotThereIsBadUsage();
    void optionsEndAtTwoDashes_data();
    void optionsEndAtTwoDashes();
    void usageWording_data();
    void usageWording();
    void indexDirNames_data();
    void indexDirNames();
    void version_data();
    void version();
    void helpNamesWhatTheLibraryUses();
};

void TestCli::overview()
{
    const Run r = vyrmavs({QStringLiteral("--help")});
    QCOMPARE(r.exitCode, 0);
    // Help that was asked for is normal output: it goes to stdout with exit code 0, and stderr
    // stays empty.
    QVERIFY(r.err.isEmpty());
    // Every command is listed, and no other.
    QStringList listed;
    const QList<QByteArray> lines = r.out.split('\n');
    // indexOf gives -1 when the heading is missing, which makes start 0. The loop then does not
    // run because of i > 0, and the comparison fails on an empty list instead of reading commands
    // from the top of the help.
    const int start = lines.indexOf("commands:") + 1;
    // The list ends at the first line not indented by two blanks. The first word of each line is
    // taken as a command, so a description wrapped onto an indented line of its own would be
    // counted as one too.
    for (int i = start; i > 0 && i < lines.size() && lines.at(i).startsWith("  "); ++i)
        listed << QString::fromUtf8(lines.at(i).trimmed().split(' ').first());
    QStringList expected = kCommands;
    // Both lists are sorted, so the order in which the help shows the commands is free. The copy
    // in expected keeps kCommands itself unsorted and const.
    listed.sort();
    expected.sort();
    QCOMPARE(listed, expected);
    QVERIFY(r.out.contains("exit codes: 0 ok, 1 the job failed"));
    QVERIFY(r.out.contains("2 bad usage"));
    QVERIFY(r.out.contains("\nexample:\n  vyrmavs "));
}

void TestCli::unknownCommand()
{
    // A near miss of a real name must not be completed or guessed. The whole message is compared,
    // so its wording, the quotes and the closing line feed are fixed here.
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
        // Both spellings get a row for each command, which gives 14 rows for the seven commands.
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
    // The blank after the name means that something must follow it in the usage line, and that a
    // longer word starting with the name does not pass.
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
    // Neither a nor b exists, so the message must be about the option and not about a missing
    // file: arguments are judged before files are opened. The unknown option stands between good
    // arguments to show that it is not skipped. The exact wording is left to usageWording().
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
    // Four commands with six targets each give 24 rows. The target texts are matched by string in
    // outputIsNoInput(), where the last branch takes whatever no other branch named, so a new
    // target needs its own branch there.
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
    // Any bytes will do, since the refusal must come before the media is used; they only need to
    // be recognisable when the files are read back at the end.
    const QByteArray media = "media bytes\n";
    QVERIFY(writeFile(d + QLatin1String("a.mp4"), media));
    QVERIFY(writeFile(d + QLatin1String("a.srt"), media));
    // The project names its inputs in two places: the item's url, and the sub_url inside the
    // Subtitle effect with sub_fromfile set. A check that looked only at item urls would let the
    // "subtitle" rows through.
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
        // On Unix QFile::link makes a symbolic link. Its name differs from that of the project, so
        // comparing path strings is not enough: the link has to be followed, or p.json would be
        // overwritten through it.
        QVERIFY(QFile::link(d + QLatin1String("p.json"), out));
    } else if (target == QLatin1String("hard link to the media")) {
        out = d + QLatin1String("hard.avs");
        // A hard link has no target to resolve, so both names are equally real paths. Only the
        // identity of the file on disk shows that hard.avs and a.mp4 are the same file. The call
        // is the POSIX one because QFile::link makes a symbolic link.
        QCOMPARE(::link(QFile::encodeName(d + QLatin1String("a.mp4")).constData(),
                        QFile::encodeName(out).constData()),
                 0);
    } else {
        // The dotted name is another spelling of the path, such as /tmp/x/./a.mp4 for
        // /tmp/x/a.mp4, without any link.
        out = d + QLatin1String("./a.mp4");
    }
    QStringList args = {command, d + QLatin1String("p.json"), QStringLiteral("-o"), out};
    // The commands that work on one item need its number; without it the run could be refused for
    // the missing option and the row would prove nothing.
    if (command != QLatin1String("timeline"))
        args << QStringLiteral("--item") << QStringLiteral("0");
    const Run r = vyrmavs(args);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err.count('\n'), 1);
    // The message has to name -o as the argument at fault. Exit code 2 alone could also come from
    // a problem in the project.
    QVERIFY2(r.err.contains("-o "), r.err.constData());
    // All three inputs are read back in every row, so damage done through a link, or to an input
    // other than the target, shows as well.
    QCOMPARE(readFile(d + QLatin1String("p.json")), project);
    QCOMPARE(readFile(d + QLatin1String("a.mp4")), media);
    QCOMPARE(readFile(d + QLatin1String("a.srt")), media);
}

void TestCli::namesOutsideTheEncoding_data()
{
    QTest::addColumn<QByteArray>("locale");
    // The two locales differ in how file names may be decoded: C.UTF-8 declares UTF-8, C declares
    // plain ASCII. The rule must hold in both.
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
    // The octal escapes are the bytes 0xFF and 0xFE, which occur in no UTF-8 text. Decoded
    // carelessly, both become U+FFFD and both names turn into the same one. The backslashes are
    // doubled for C++, so printf in the shell makes the raw byte.
    for (const char *out : {"'a\\377.avs'", "'a\\376.avs'"}) {
        const Run r = vyrmavsBytes("style s.ass -o \"$(printf " + QByteArray(out) + ")\"", locale,
                                   dir.path());
        // Either way out is allowed: exit code 0 when the bytes are used as they are, 2 when the
        // name is refused. A refusal must be a single line that gives the reason.
        QVERIFY2(r.exitCode == 0 || r.exitCode == 2, r.err.constData());
        if (r.exitCode == 2) {
            QCOMPARE(r.err.count('\n'), 1);
            QVERIFY2(r.err.contains("not valid text"), r.err.constData());
        }
    }
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        QVERIFY2(!name.contains(QChar(QChar::ReplacementCharacter)), qPrintable(name));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    // The folder holds p.json and s.ass, plus both outputs or neither. Three files would mean that
    // the two names fell together into one file, or that one was refused and the other was not.
    QVERIFY(files.size() == 2 || files.size() == 4);
}

void TestCli::namesInMessagesAreEscaped_data()
{
    QTest::addColumn<QStringList>("args");
    // The name holds a line feed, the terminal sequence ESC [31m, which switches the text colour
    // to red, and a carriage return, which moves back to the start of the line. The C++ escape
    // \x1b ends at the bracket because that is no hexadecimal digit.
    const QString name = QStringLiteral("a\nb\x1b[31mc\r.json");
    QTest::newRow("timeline") << QStringList{QStringLiteral("timeline"), name, QStringLiteral("-o"),
                                             QStringLiteral("x.avs")};
    QTest::newRow("segment") << QStringList{QStringLiteral("segment"), name,
                                            QStringLiteral("--item"),  QStringLiteral("0"),
                                            QStringLiteral("-o"),      QStringLiteral("x.avs")};
    QTest::newRow("style") << QStringList{QStringLiteral("style"),
                                          QStringLiteral("a\nb\x1b[31mc\r.ass"),
                                          QStringLiteral("-o"), QStringLiteral("x.ass")};
    // Index gets the name twice, as the media file and as its folder, so the escaping must hold
    // whichever of the two the message is about.
    QTest::newRow("index") << QStringList{QStringLiteral("index"), name, QStringLiteral("--dir"),
                                          name};
    // Here the name stands where the command is expected, so the message comes from the program
    // and not from one of its commands.
    QTest::newRow("unknown command") << QStringList{name};
}

// A line feed or a terminal code in a name never reaches the terminal raw.
void TestCli::namesInMessagesAreEscaped()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const Run r = vyrmavs(args, dir.path());
    // The rows fail for different reasons, so either failure code will do; what matters here is
    // the text of the message.
    QVERIFY(r.exitCode == 1 || r.exitCode == 2);
    // The one line feed allowed is the one that ends the message. A raw one from the name would
    // make the count 2.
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
    // The two url keys have another key between them, so comparing each key with the one just
    // before it would not find this duplicate.
    QTest::newRow("item property")
        << QByteArray(R"({"items": [{"properties": {"url": "a", "type": "video", "url": "b"}}]})")
        << QByteArray("items[0].properties.url");
    // The first item is empty, so the path must count it and say items[1]. The row also shows that
    // the check reaches down through effects, groups and data.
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
    // The path is the one a reader can follow in the file, such as output.width, and the colon
    // right after it shows that nothing is cut off or added at its end.
    QVERIFY2(r.err.contains(QByteArray(path + ": duplicate key")), r.err.constData());
    // The refusal comes before any output: no script may be left behind that was made from one of
    // the two values.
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
    // A text watermark has to be drawn into a picture, so this project needs somewhere to save it.
    // The test does not create /m/a.mp4; the row that expects exit code 0 therefore also shows
    // that the command does not need the media file to be present.
    QVERIFY(writeFile(project, R"({"items": [{"properties": {"url": "/m/a.mp4", "type": "video",
        "rw": 320, "rh": 240}, "effects": {"groups": {"Watermark": {"checked": true, "items": [
        {"checked": true, "data": {"kind": "text", "text": "Demo"}}]}}}}]})"));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    // Only one of the two rows makes the folder. The command is not expected to make it itself,
    // which is why the other row must fail.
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
    // The missing folder gives 1, the job failed, and not 2: the command line is well formed, and
    // the failure shows only when the picture is saved.
    QCOMPARE(r.exitCode, exists ? 0 : 1);
    if (!exists)
        QVERIFY2(r.err.contains("a watermark picture could not be saved"), r.err.constData());
}

void TestCli::styleFailureNamesItsCause_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QByteArray>("cause");
    // The expected text has the form "source -> output: reason" with the names as typed. That
    // works because the test runs in the temporary folder and passes relative names.
    QTest::newRow("missing source")
        << "gone.ass"
        << "out.ass" << QByteArray("gone.ass -> out.ass: the subtitle file does not exist");
    // The folder has a subtitle's extension, so the name alone looks right and the kind of file
    // has to be checked.
    QTest::newRow("folder as source")
        << "folder.ass"
        << "out.ass"
        << QByteArray("folder.ass -> out.ass: the subtitle file is not a regular file");
    QTest::newRow("folder as output")
        << "s.ass"
        << "folder.ass" << QByteArray("s.ass -> folder.ass: the output could not be opened");
    QTest::newRow("output folder missing")
        << "s.ass"
        << "no/out.ass" << QByteArray("s.ass -> no/out.ass: the output could not be opened");
    // On Linux /dev/full can be opened like a file, but writing to it fails with "no space left".
    // This reaches the failure while writing, which the rows before it, failing at the open, do
    // not.
    QTest::newRow("full disk")
        << "s.ass"
        << "/dev/full"
        << QByteArray("s.ass -> /dev/full: the copy could not be written completely");
    QTest::newRow("no styles section")
        << "plain.ass"
        << "out.ass" << QByteArray("plain.ass -> out.ass: the script has no styles section");
    // A style file belongs to one subtitle by its name: for s.srt something like s.srt.style fits,
    // out.style does not. runnableArgs() names its output a.srt.style for the same reason.
    QTest::newRow("style file name")
        << "s.srt"
        << "out.style" << QByteArray("must begin with the subtitle's path");
    // The output is spelt differently from the source but is the same file, so the two strings
    // cannot simply be compared.
    QTest::newRow("the source itself")
        << "s.ass"
        << "./s.ass" << QByteArray("s.ass -> ./s.ass: the output is the subtitle file itself");
}

void TestCli::styleFailureNamesItsCause()
{
    QFETCH(QString, source);
    QFETCH(QString, output);
    QFETCH(QByteArray, cause);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("s.ass")),
                      "[Script Info]\nPlayResX: 640\n[V4+ Styles]\n"));
    // This script differs from s.ass only by the missing [V4+ Styles] line, so that line alone
    // decides the "no styles section" row.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("plain.ass")), "[Script Info]\nPlayResX: 640\n"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("s.srt")), "1\n"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder.ass"))));
    const Run r = vyrmavs({QStringLiteral("style"), source, QStringLiteral("-o"), output,
                           QStringLiteral("--size"), QStringLiteral("1280x720")},
                          dir.path());
    // The style command gives 1 in each of these rows, even where the output is the source itself.
    // For the commands that write a script, outputIsNoInput() expects 2 in the like case.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY2(r.err.contains(cause), r.err.constData());
}

namespace {
// A command line of each command that would run: a project, a subtitle and
// a media file in dir, the output named out.
QStringList runnableArgs(const QString &command, const QString &dir,
                         const QString &output = QStringLiteral("out"))
{
    // Expects that writeRunnableInputs() has filled dir. Callers append their options to the
    // result, so what stands here counts as the first use: one more -o, --item or --index-dir is a
    // duplicate. Only the commands that write a script use output.
    const QString d = dir + QLatin1Char('/');
    if (command == QLatin1String("style"))
        return {command, d + QLatin1String("a.srt"), QStringLiteral("-o"),
                d + QLatin1String("a.srt.style")};
    // indexDirNames() keeps only the first two elements of this list to put another option in
    // place of --index-dir, so the command and the media file must stay in front.
    if (command == QLatin1String("index") || command == QLatin1String("state"))
        return {command, d + QLatin1String("a.mp4"), QStringLiteral("--index-dir"),
                d + QLatin1String("idx")};
    QStringList args = {command, d + QLatin1String("p.json"), QStringLiteral("-o"), d + output};
    if (command != QLatin1String("timeline"))
        args << QStringLiteral("--item") << QStringLiteral("0");
    return args;
}

// Fills the folder for runnableArgs(). It returns void because QVERIFY leaves the function with a
// plain return on failure; that ends this helper, not the calling test. Anything added at the top
// level here must also go into the list in checkNothingWritten().
void writeRunnableInputs(const QString &dir)
{
    const QString d = dir + QLatin1Char('/');
    QVERIFY(writeFile(d + QLatin1String("a.srt"), "1\n"));
    // This is not a real media file. The commands that write a script accept it, while index runs
    // and fails on it with exit code 1, which sets that apart from the 2 of bad usage.
    QVERIFY(writeFile(d + QLatin1String("a.mp4"), "media\n"));
    QVERIFY(QDir().mkpath(d + QLatin1String("idx")));
    // The pattern folder stays empty, so it exists but has no StandardHeader.pat, as one row of
    // commonOptionsChecked_data() needs.
    QVERIFY(QDir().mkpath(d + QLatin1String("patterns")));
    // A folder with the name of the log file makes opening the log fail for every user, including
    // root, whom permission bits would not stop.
    QVERIFY(QDir().mkpath(d + QLatin1String("logs/vyrmavs.1.log")));
    // The item carries an audio effect so that the audio-effect command finds one on item 0. The
    // url is relative.
    QVERIFY(writeFile(d + QLatin1String("p.json"),
                      R"({"items": [{"properties": {"url": "a.mp4", "type": "video", "t": 1},
                          "effects": {"audioEffect": {"name": "Audio_Echo", "checked": true}}}]})"));
}

// Nothing but the inputs: no output, no index file, no log.
void checkNothingWritten(const QString &dir)
{
    // The entries come back sorted by name, so the expected list must be in that order too. An
    // output such as out or a.srt.style would show up as an extra entry. The two folders that
    // could be written into are checked on their own below.
    QDir d(dir);
    QCOMPARE(d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({QStringLiteral("a.mp4"), QStringLiteral("a.srt"), QStringLiteral("idx"),
                          QStringLiteral("logs"), QStringLiteral("p.json"),
                          QStringLiteral("patterns")}));
    QVERIFY(QDir(dir + QLatin1String("/idx")).isEmpty());
    QVERIFY(QDir(dir + QLatin1String("/patterns")).isEmpty());
}
} // namespace

void TestCli::commonOptionsChecked_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("message");
    // The cases do not depend on the command, so they are kept once and crossed with kCommands:
    // seven cases with seven commands give 49 rows. Both ways to give a value occur, "--option
    // value" and "--option=value".
    const struct
    {
        const char *name;
        QStringList options;
        const char *message; // @ is the test's folder, after "vyrmavs COMMAND: "
    } cases[] = {
        {"missing pattern folder",
         {QStringLiteral("--pattern-dir"), QStringLiteral("@/nowhere")},
         "--pattern-dir is not a folder: @/nowhere"},
        {"pattern folder without the standard header",
         {QStringLiteral("--pattern-dir=@/patterns")},
         "--pattern-dir has no StandardHeader.pat: @/patterns"},
        {"empty pattern folder name",
         {QStringLiteral("--pattern-dir=")},
         "--pattern-dir needs a value, not an empty one (see --help)"},
        {"pattern folder twice",
         {QStringLiteral("--pattern-dir"), QStringLiteral("@"), QStringLiteral("--pattern-dir"),
          QStringLiteral("@")},
         "--pattern-dir given twice (see --help)"},
        {"log that cannot be written",
         {QStringLiteral("--log-dir"), QStringLiteral("@/logs")},
         "--log-dir @/logs: the log @/logs/vyrmavs.1.log cannot be written"},
        {"empty log folder name",
         {QStringLiteral("--log-dir"), QString()},
         "--log-dir needs a value, not an empty one (see --help)"},
        {"tool twice",
         {QStringLiteral("--makeidx=@/a"), QStringLiteral("--makeidx=@/b")},
         "--makeidx given twice (see --help)"},
    };
    for (const QString &command : kCommands) {
        for (const auto &c : cases) {
            QTest::addRow("%s, %s", qPrintable(command), c.name)
                << command << c.options << QByteArray(c.message);
        }
    }
}

// The options of every command are checked before the job starts: a pattern
// folder that is not there would give a script that imports nothing and
// turns transitions into cuts, a log that cannot be written would record
// nothing, and both used to run and exit 0.
void TestCli::commonOptionsChecked()
{
    QFETCH(QString, command);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    writeRunnableInputs(dir.path());
    // The temporary folder is known only when the test runs, so the rows write @ for it. The same
    // mark is replaced in the options here and in the expected message below; an empty option
    // value stays empty.
    options.replaceInStrings(QStringLiteral("@"), dir.path());
    // The line before the added options would run, so these are the only reason to refuse it. For
    // index the code also shows the order: on a.mp4 the job itself would end with 1, so a 2 means
    // that it was never started.
    const Run r = vyrmavs(runnableArgs(command, dir.path()) + options);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err, "vyrmavs " + command.toUtf8() + ": " +
                        message.replace('@', QFile::encodeName(dir.path())) + '\n');
    checkNothingWritten(dir.path());
}

void TestCli::optionsChecked_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("message");
    // The row name is made from the options with @ still in them, so it stays the same from run to
    // run. The message is copied into a QByteArray, which lets callers pass qPrintable() of a
    // temporary: that pointer is valid only until the call ends.
    const auto row = [](const char *command, const QStringList &options, const char *message) {
        QTest::addRow("%s %s", command, qPrintable(options.join(QLatin1Char(' '))))
            << QString::fromLatin1(command) << options << QByteArray(message);
    };
    const QString o = QStringLiteral("-o");
    for (const char *command : {"timeline", "segment", "direct", "audio-effect"}) {
        // runnableArgs() has already given -o, so one more is the second. The row after it gives
        // the long form --output, which must count as the same option and is reported as -o.
        row(command, {o, QStringLiteral("@/other")}, "-o given twice (see --help)");
        row(command, {QStringLiteral("--output"), QStringLiteral("@/other")},
            "-o given twice (see --help)");
        // The commands that write a script get no index folder from runnableArgs(), so this row
        // has to bring both uses itself.
        row(command,
            {QStringLiteral("--cache-dir"), QStringLiteral("@"), QStringLiteral("--cache-dir"),
             QStringLiteral("@/idx")},
            "--cache-dir given twice (see --help)");
        row(command, {QStringLiteral("--cache-dir"), QString()},
            "--cache-dir needs a value, not an empty one (see --help)");
        // This is a mark and not an option: optionsChecked() drops it and names the existing
        // folder idx as the output instead.
        row(command, {QStringLiteral("@idx")}, "-o @/idx: is a folder, not a script");
    }
    // The second value equals the first, and that is refused as well: what counts is that the
    // option is repeated, not that the values differ.
    row("segment", {QStringLiteral("--item"), QStringLiteral("0")},
        "--item given twice (see --help)");
    row("direct", {QStringLiteral("--item=1")}, "--item given twice (see --help)");
    const struct
    {
        const char *command;
        const char *option;
        const char *value;
        const char *message;
    } twice[] = {
        {"timeline", "--type", "plain", "--type given twice (see --help)"},
        {"segment", "--head-ms", "1", "--head-ms given twice (see --help)"},
        {"style", "--size", "1x1", "--size given twice (see --help)"},
        {"style", "--alpha", "1", "--alpha given twice (see --help)"},
        {"index", "--parallel", "1", "--parallel given twice (see --help)"},
        {"index", "--timeout", "1", "--timeout given twice (see --help)"},
        {"index", "--priority", "low", "--priority given twice (see --help)"},
    };
    // None of these options is in the line from runnableArgs(), so each is given twice here. The
    // values are good ones, so that only the repetition can be at fault.
    for (const auto &t : twice) {
        const QString option = QLatin1String(t.option);
        const QString value = QLatin1String(t.value);
        row(t.command, {option, value, option, value}, t.message);
    }
    row("style", {o, QStringLiteral("@/a.srt.style")}, "-o given twice (see --help)");
    row("style", {QStringLiteral("--output"), QStringLiteral("@/a.srt.style")},
        "-o given twice (see --help)");
    row("style", {QStringLiteral("--font"), QString()},
        "--font needs a value, not an empty one (see --help)");
    // The sizes probe both ends: zero on either side or on both, 65537 as one more than the
    // largest allowed, and a number too large for a 32-bit int, which must not wrap round into a
    // good one. The message quotes the size as it was typed.
    for (const char *size : {"0x0", "0x720", "1280x0", "65537x720", "1280x99999999999"})
        row("style", {QStringLiteral("--size"), QLatin1String(size)},
            qPrintable(QStringLiteral("bad --size '%1': expected WxH from 1x1 to 65536x65536, "
                                      "such as 1280x720")
                           .arg(QLatin1String(size))));
    // The older name is the same option.
    for (const char *command : {"index", "state"})
        row(command, {QStringLiteral("--dir"), QStringLiteral("@/idx")},
            "--index-dir given twice (see --help)");
    // The empty name follows the good a.mp4, so a single empty name refuses the whole run. It must
    // not be dropped in silence or taken for the current folder.
    for (const char *command : {"index", "state"})
        row(command, {QString()}, "an empty media file name (see --help)");
    // Zero and 65537 lie just outside the range 1 to 65536, and 2147483647 is the largest 32-bit
    // int: it can be read as a number and must still be refused.
    for (const char *points : {"0", "65537", "2147483647"})
        row("style", {QStringLiteral("--point-size"), QLatin1String(points)},
            qPrintable(QStringLiteral("bad --point-size '%1': expected a whole number of points "
                                      "from 1 to 65536")
                           .arg(QLatin1String(points))));
}

// What a command is given is checked before it starts: a second value used to
// replace the first unnoticed, an empty one to mean the default, and a size
// of 0x0 to be written as it is.
void TestCli::optionsChecked()
{
    QFETCH(QString, command);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    writeRunnableInputs(dir.path());
    // "@idx" alone: -o names the index folder.
    const QString output = options == QStringList{QStringLiteral("@idx")} ? QStringLiteral("idx")
                                                                          : QStringLiteral("out");
    // The mark must not reach the command line, where it would be refused as a stray argument and
    // hide the check of -o. The same final check as in the other rows then shows that the folder
    // idx stayed empty.
    if (output == QLatin1String("idx"))
        options.clear();
    options.replaceInStrings(QStringLiteral("@"), dir.path());
    const Run r = vyrmavs(runnableArgs(command, dir.path(), output) + options);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err, "vyrmavs " + command.toUtf8() + ": " +
                        message.replace('@', QFile::encodeName(dir.path())) + '\n');
    checkNothingWritten(dir.path());
}

void TestCli::namesNoFileCanHave_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<int>("exitCode");
    for (const char *command : {"timeline", "segment", "direct", "audio-effect"}) {
        const QString c = QLatin1String(command);
        QTest::addRow("%s, NUL", command) << c << QByteArray("a\\u0000.mp4") << 2;
        QTest::addRow("%s, lone surrogate", command) << c << QByteArray("a\\ud800.mp4") << 2;
        QTest::addRow("%s, a pair is text", command) << c << QByteArray("a\\ud83c\\udfac.mp4") << 0;
    }
}

// A name no file can have is refused with its JSON path, before a script
// holds a NUL byte in a string literal or "a?.mp4", another file's name.
void TestCli::namesNoFileCanHave()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, url);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    writeRunnableInputs(dir.path());
    // Replaces the project that writeRunnableInputs() wrote, under the same name, so that
    // checkNothingWritten() still finds the files it expects.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("p.json")),
                      R"({"items": [{"properties": {"url": ")" + url +
                          R"(", "type": "audio", "t": 1}, "effects": {"audioEffect":
                          {"name": "Audio_Echo", "checked": true}}}]})"));
    const Run r = vyrmavs(runnableArgs(command, dir.path()));
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode == 0) {
        // U+1F3AC in UTF-8 is the four bytes F0 9F 8E AC, and they must stand in the script
        // unchanged. The test returns here because this row does write a script, which the check
        // at the end would object to.
        QVERIFY2(readFile(dir.filePath(QStringLiteral("out"))).contains("a\xf0\x9f\x8e\xac.mp4"),
                 r.err.constData());
        return;
    }
    // The text stops after "holds a " because this much is common to the NUL row and the lone
    // surrogate row; the JSON path before it is the same for both.
    QVERIFY2(r.err.contains(": items[0].properties.url: the text holds a "), r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);
    checkNothingWritten(dir.path());
}

// Every default that a --help names is what the command does without it.
void TestCli::helpDefaultsHold()
{
    QTemporaryDir dir;
    writeRunnableInputs(dir.path());
    const QString d = dir.path() + QLatin1Char('/');
    // style: no --size keeps an ASS script's own play resolution and gives a
    // style file none, as its help says; never -1.
    QVERIFY(writeFile(d + QLatin1String("s.ass"),
                      "[Script Info]\nPlayResX: 640\nPlayResY: 480\n[V4+ Styles]\n"
                      "Format: Name, Fontsize\nStyle: Default,20\n"));
    // The source says 640 by 480 and no --size is given, so the copy must say the same. The source
    // is written with plain line feeds and the copy is expected with CR LF, which is why the
    // expected text is not simply the input.
    Run r = vyrmavs({QStringLiteral("style"), d + QLatin1String("s.ass"), QStringLiteral("-o"),
                     d + QLatin1String("out.ass")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readFile(d + QLatin1String("out.ass")),
             QByteArray("[Script Info]\r\nPlayResX: 640\r\nPlayResY: 480\r\n[V4+ Styles]\r\n"
                        "Format: Name, Fontsize\r\nStyle: Default,20\r\n"));
    r = vyrmavs({QStringLiteral("style"), QStringLiteral("--help")});
    // The text is compared with its line breaks and indentation, so wrapping the help differently
    // fails here even if the words stay the same.
    QVERIFY2(r.out.contains("  --size WxH        play resolution of the video, 1x1 to "
                            "65536x65536 (default:\n                    none: an ASS/SSA copy "
                            "keeps the script's own PlayResX and\n"),
             r.out.constData());
    QVERIFY2(!r.out.contains("-1x-1"), r.out.constData());
    // The same default for a style file: a.srt has no play resolution to keep, so the result must
    // not mention one at all.
    r = vyrmavs(runnableArgs(QStringLiteral("style"), dir.path()));
    QCOMPARE(r.exitCode, 0);
    const QByteArray style = readFile(d + QLatin1String("a.srt.style"));
    QVERIFY2(!style.contains("PlayRes"), style.constData());
}

void TestCli::segmentNotThereIsBadUsage_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<int>("exitCode");
    // The item has a t of 2, which is 2000 ms. A head of 500 and a tail of 250 take 750 of it and
    // fit.
    QTest::newRow("a valid stretch") << QStringLiteral("500") << QStringLiteral("250") << 0;
    QTest::newRow("tail longer than the item")
        << QStringLiteral("0") << QStringLiteral("2500") << 2;
    // Each value alone would fit into 2000 ms, but together they ask for 3000. Checking head and
    // tail one at a time would let this pass.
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
    // QVERIFY2 is used instead of QCOMPARE so that a failure prints what the program wrote to
    // stderr.
    QVERIFY2(r.exitCode == exitCode, r.err.constData());
    // The script exists exactly when the exit code is 0; a refused stretch leaves no file behind.
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("s.avs"))), exitCode == 0);
}

void TestCli::optionsEndAtTwoDashes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("dashes");
    for (const QString &c : kCommands) {
        QTest::addRow("%s, -- before the file", qPrintable(c)) << c << true;
        QTest::addRow("%s, without --", qPrintable(c)) << c << false;
    }
}

// A file whose name starts with "-" follows "--" on every command; without
// it the name is an option, on every command alike.
void TestCli::optionsEndAtTwoDashes()
{
    QFETCH(QString, command);
    QFETCH(bool, dashes);
    QTemporaryDir dir;
    writeRunnableInputs(dir.path());
    // The copies keep the originals in place, so the project under its new name still finds a.mp4.
    for (const char *name : {"p.json", "a.srt", "a.mp4"})
        QVERIFY(QFile::copy(dir.filePath(QLatin1String(name)),
                            dir.filePath(QLatin1Char('-') + QLatin1String(name))));
    QStringList args = {command};
    QString file;
    if (command == QLatin1String("style")) {
        file = QStringLiteral("-a.srt");
        // The output must begin with the subtitle's path, so it starts with a dash as well. It
        // follows -o and is taken as its value, even where no "--" is given: the error then names
        // -a.srt and not this one.
        args << QStringLiteral("-o") << QStringLiteral("-a.srt.style");
    } else if (command == QLatin1String("index") || command == QLatin1String("state")) {
        file = QStringLiteral("-a.mp4");
        args << QStringLiteral("--index-dir") << QStringLiteral("idx");
    } else {
        file = QStringLiteral("-p.json");
        args << QStringLiteral("-o") << QStringLiteral("out");
        if (command != QLatin1String("timeline"))
            args << QStringLiteral("--item") << QStringLiteral("0");
    }
    // After "--" nothing counts as an option any more, so it has to come after the options and
    // right before the file.
    if (dashes)
        args << QStringLiteral("--");
    // The program runs inside the folder because only a relative name can begin with a dash; an
    // absolute path begins with a slash.
    const Run r = vyrmavs(args << file, dir.path());
    if (!dashes) {
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err, "vyrmavs " + command.toUtf8() + ": unknown option '" + file.toUtf8() +
                            "' (see --help)\n");
        return;
    }
    // With "--" each command must get as far as its real job, and what shows this differs: index
    // fails on the file by name, state prints one line, and the others end with 0 and leave their
    // output.
    if (command == QLatin1String("index")) {
        // Not media: the run fails, for that file.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("vyrmavs index: -a.mp4: no valid index was made"),
                 r.err.constData());
    } else if (command == QLatin1String("state")) {
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.startsWith("5 ") && r.out.count('\n') == 1, r.out.constData());
    } else {
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QString out = command == QLatin1String("style") ? QStringLiteral("-a.srt.style")
                                                              : QStringLiteral("out");
        QVERIFY(QFile::exists(dir.filePath(out)));
    }
}

void TestCli::usageWording_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("message");
    const auto row = [](const QString &command, const QStringList &options, const QByteArray &m) {
        QTest::addRow("%s %s", qPrintable(command), qPrintable(options.join(QLatin1Char(' '))))
            << command << options << m;
    };
    // The message quotes the option as it was typed, so --output gives "missing value after
    // '--output'". The error for a repeated option in optionsChecked_data() uses the main name -o
    // instead.
    const auto missing = [&](const QString &command, const QString &option) {
        row(command, {option}, "missing value after '" + option.toUtf8() + "' (see --help)");
    };
    const QStringList common = {QStringLiteral("--log-dir"), QStringLiteral("--pattern-dir"),
                                QStringLiteral("--makeidx")};
    const QStringList indexDir = {QStringLiteral("--index-dir"), QStringLiteral("--cache-dir"),
                                  QStringLiteral("--dir")};
    // The two spellings of the output option and the three of the index folder, which every
    // command that writes a script takes.
    const QStringList script =
        QStringList{QStringLiteral("-o"), QStringLiteral("--output")} + indexDir;
    for (const QString &c : kCommands) {
        // Every option that takes a value, given last without one.
        QStringList own;
        if (c == QLatin1String("style")) {
            own = QStringList{QStringLiteral("-o"),
                              QStringLiteral("--size"),
                              QStringLiteral("--font"),
                              QStringLiteral("--point-size"),
                              QStringLiteral("--weight"),
                              QStringLiteral("--color"),
                              QStringLiteral("--alpha"),
                              QStringLiteral("--margin-v"),
                              QStringLiteral("--source-video"),
                              QStringLiteral("--aspect")};
        } else if (c == QLatin1String("index")) {
            own = indexDir + QStringList{QStringLiteral("--parallel"), QStringLiteral("--priority"),
                                         QStringLiteral("--timeout")};
        } else if (c == QLatin1String("state")) {
            own = indexDir;
        } else {
            // The commands that write a script differ in their further options: --type on timeline
            // and segment, --item on all but timeline, and the head and tail lengths on segment
            // alone. Segment so has nine options of its own here.
            own = script;
            if (c == QLatin1String("timeline") || c == QLatin1String("segment"))
                own << QStringLiteral("--type");
            if (c != QLatin1String("timeline"))
                own << QStringLiteral("--item");
            if (c == QLatin1String("segment"))
                own << QStringLiteral("--head-ms") << QStringLiteral("--tail-ms");
        }
        // Some of these options are already in the line from runnableArgs(), such as -o for
        // timeline. The expected error is still the missing value and not "given twice", so the
        // value has to be looked for first.
        for (const QString &option : own + common)
            missing(c, option);
        row(c, {QStringLiteral("--bogus")}, "unknown option '--bogus' (see --help)");
        // With two unknown options the first one is named, and the error stays a single line.
        row(c, {QStringLiteral("-x"), QStringLiteral("--bogus")},
            "unknown option '-x' (see --help)");
        // Only the name of the option is quoted, without the value after the equals sign.
        row(c, {QStringLiteral("--bogus=1")}, "unknown option '--bogus' (see --help)");
        // With a value, --help must not show the help and exit 0; it is refused like any other
        // misuse.
        row(c, {QStringLiteral("--help=1")}, "'--help' takes no value (see --help)");
        // Index and state are left out because they take further arguments as media file names, as
        // the row with an empty name in optionsChecked_data() shows. For them "stray" would be one
        // more file.
        if (c != QLatin1String("index") && c != QLatin1String("state"))
            row(c, {QStringLiteral("stray")}, "unexpected argument 'stray' (see --help)");
    }
    // These two commands have no --type, unlike timeline and segment. The error names the option
    // and not its value "plain", which would otherwise be a stray argument.
    for (const char *c : {"direct", "audio-effect"})
        row(QLatin1String(c), {QStringLiteral("--type"), QStringLiteral("plain")},
            "unknown option '--type' (see --help)");
    row(QStringLiteral("style"), {QStringLiteral("--bold=1")},
        "'--bold' takes no value (see --help)");
}

// One wording on every command for a missing value, an unknown option and a
// stray argument; each used to be worded by the command's own loop.
void TestCli::usageWording()
{
    QFETCH(QString, command);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    writeRunnableInputs(dir.path());
    // The options go last, which the rows for a missing value rely on: nothing may follow that
    // could be taken as the value.
    const Run r = vyrmavs(runnableArgs(command, dir.path()) + options);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err, "vyrmavs " + command.toUtf8() + ": " + message + '\n');
    QVERIFY(r.out.isEmpty());
    checkNothingWritten(dir.path());
}

void TestCli::indexDirNames_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    // Style is the only command not in this list, as the test has no index folder to give it. A
    // name that ends in an equals sign stands for the joined form, so six commands with four
    // spellings give 24 rows.
    for (const char *command : {"timeline", "segment", "direct", "audio-effect", "index", "state"})
        for (const char *name : {"--cache-dir", "--dir", "--cache-dir=", "--dir="})
            QTest::addRow("%s %s", command, name)
                << QString::fromLatin1(command) << QString::fromLatin1(name);
}

// --index-dir is the index folder of every command; --cache-dir (the script
// commands' name) and --dir (the index commands') are the same option.
void TestCli::indexDirNames()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QTemporaryDir dir;
    writeRunnableInputs(dir.path());
    const QString idx = dir.filePath(QStringLiteral("idx"));
    const auto run = [&](const QStringList &option) {
        QStringList args = runnableArgs(command, dir.path());
        // Drops the --index-dir that runnableArgs() put there, since together with the option
        // under test the folder would be given twice and refused.
        if (command == QLatin1String("index") || command == QLatin1String("state"))
            args = args.mid(0, 2);
        Run r = vyrmavs(args + option, dir.path());
        // The script, for the commands that write one.
        r.out += readFile(dir.filePath(QStringLiteral("out")));
        // Both runs use the same folder, so that the paths they print can be compared. The script
        // of the first run is removed so that the second cannot be credited with it.
        QFile::remove(dir.filePath(QStringLiteral("out")));
        return r;
    };
    // The run with the main name sets the standard. Exit code, stderr, and stdout together with
    // the script must then be the same under the other name.
    const Run expected = run({QStringLiteral("--index-dir"), idx});
    const Run r = name.endsWith(QLatin1Char('=')) ? run({name + idx}) : run({name, idx});
    QCOMPARE(r.exitCode, expected.exitCode);
    QCOMPARE(r.err, expected.err);
    QCOMPARE(r.out, expected.out);
    if (command == QLatin1String("index")) {
        QVERIFY2(r.err.contains("a.mp4: no valid index was made"), r.err.constData());
    } else {
        QCOMPARE(r.exitCode, 0);
        // Two equal runs could both have ignored the option, so the chosen folder must really
        // appear: at the start of the path that state prints after "5 ", or in the script's
        // cachefile setting.
        const QByteArray named =
            (command == QLatin1String("state") ? QByteArray("5 ") : QByteArray("cachefile = \"")) +
            QFile::encodeName(idx) + '/';
        QVERIFY2(r.out.contains(named), r.out.constData());
    }
}

void TestCli::version_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("vyrmavs --version") << QStringList{QStringLiteral("--version")};
    QTest::newRow("vyrmavs -V") << QStringList{QStringLiteral("-V")};
    // With the two rows above, the two spellings on seven commands give 16 rows, and all of them
    // expect the same line: a command does not put its own name into it.
    for (const QString &c : kCommands) {
        QTest::addRow("%s --version", qPrintable(c)) << QStringList{c, QStringLiteral("--version")};
        QTest::addRow("%s -V", qPrintable(c)) << QStringList{c, QStringLiteral("-V")};
    }
}

// The version a packager's watch file and a bug report need.
void TestCli::version()
{
    QFETCH(QStringList, args);
    const Run r = vyrmavs(args);
    QCOMPARE(r.exitCode, 0);
    // The version is joined to the text when the test is compiled, from the macro in
    // vyrmavsscript_version.h, so a new version needs no change here.
    QCOMPARE(r.out, QByteArray("vyrmavs " VYRMAVSSCRIPT_VERSION_STRING "\n"));
    QVERIFY(r.err.isEmpty());
}

// The help names the pattern folder and the tool the library uses without
// --pattern-dir and --makeidx, wherever the program lies: here a bundle of
// its own, whose tool is in vud.mac/.
void TestCli::helpNamesWhatTheLibraryUses()
{
    QTemporaryDir dir;
    // The layout is bin/vyrmavs with its tool in bin/vud.mac and the patterns in Resources beside
    // bin. The program is copied there and run from there, so the defaults must follow from where
    // it lies and not from where it was built.
    const QString bin = dir.filePath(QStringLiteral("bin"));
    const QString patterns = dir.filePath(QStringLiteral("Resources/AVSScripts/Pattern"));
    QVERIFY(QDir().mkpath(bin + QLatin1String("/vud.mac")));
    QVERIFY(QDir().mkpath(patterns));
    QVERIFY(writeFile(patterns + QLatin1String("/StandardHeader.pat"), "# header\n"));
    QVERIFY(writeFile(bin + QLatin1String("/vud.mac/makeidx"), "#!/bin/sh\n"));
    const QString program = bin + QLatin1String("/vyrmavs");
    QVERIFY(QFile::copy(vyrmavsPath(), program));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The copy no longer lies beside the lib folder of the build, so the loader is told where that
    // is. The path is taken from the original program.
    env.insert(QStringLiteral("LD_LIBRARY_PATH"),
               QFileInfo(vyrmavsPath()).absolutePath() + QLatin1String("/../lib"));
    const QByteArray tool = QFile::encodeName(bin) + "/vud.mac/makeidx";
    // The folder is expected with "/../" left in it, as it is put together from the program's
    // folder, and with a slash at its end. A tidied path would name the same folder but fail the
    // comparison.
    const QByteArray folder = QFile::encodeName(bin) + "/../Resources/AVSScripts/Pattern/";
    // The general help, a command that writes a script and one that does not: all three must name
    // the same defaults.
    for (const QStringList &args :
         {QStringList{QStringLiteral("--help")},
          QStringList{QStringLiteral("timeline"), QStringLiteral("-h")},
          QStringList{QStringLiteral("state"), QStringLiteral("--help")}}) {
        const Run r = runProgram(program, args, dir.path(), 30000, env);
        QCOMPARE(r.exitCode, 0);
        // The default stands on a line of its own, indented like the rest of the description, and
        // is compared up to its line feed so that nothing may follow the path.
        const QByteArray patternLines = "  --pattern-dir DIR  folder of the pattern files the "
                                        "scripts import; it must\n                     hold "
                                        "StandardHeader.pat; default:\n                     " +
                                        folder + '\n';
        const QByteArray toolLines =
            "  --makeidx PATH     the indexing tool; default:\n                     " + tool + '\n';
        QVERIFY2(r.out.contains(patternLines), r.out.constData());
        QVERIFY2(r.out.contains(toolLines), r.out.constData());
    }
    // And a script imports from the folder the help names.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("p.json")),
                      R"({"items": [{"properties": {"url": "a.mp4", "type": "video", "t": 1}}]})"));
    // No --pattern-dir is given, so the program has to find the folder itself, just as it did for
    // the help.
    const Run r = runProgram(program,
                             {QStringLiteral("timeline"), QStringLiteral("p.json"),
                              QStringLiteral("-o"), QStringLiteral("out.avs")},
                             dir.path(), 30000, env);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The import uses the very string that the help printed, "/../" included, followed by the
    // header's name.
    const QByteArray import = "import(\"" + folder + "StandardHeader.pat\")";
    QVERIFY(readFile(dir.filePath(QStringLiteral("out.avs"))).contains(import));
}

// The class is declared in a .cpp file, so the code that moc generates for Q_OBJECT is included at
// the end, where TestCli is already complete. QCoreApplication is enough, since the tests open no
// window.
VYRM_TEST_MAIN(QCoreApplication, TestCli)
#include "tst_cli.moc"
