// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Pattern folder, indexing tool and log folder named by the host (or by
// vyrmavs's options) instead of the bundle's places. This program runs from
// a folder with neither patterns nor a tool, so only the overrides can find
// them; with nothing set, the bundle rules hold.
#include "testsupport.h"

#include "vyreffectmodel.h"
#include "vyrmasffmsindex.h"
#include "vyrmavsscriptgenerator.h"
#include "vyrmavsscriptutils.h"
#include "vyrminstalldirs_p.h"
#include "vyrmlog.h"
#include "vyrmownfile.h"
#include "vyrmtransparser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Built at namespace scope, so vyrmavsPath() runs before the test's application object exists.
// kPatterns has to be absolute and without a final slash, since the tests below add
// "/StandardHeader.pat" to it and look for exactly that text in the script.
const QString kPatterns = QStringLiteral(VYRM_PATTERN_SOURCE);
const QString kFakeTool = QStringLiteral(VYRM_FAKE_TOOL);
const QString kCli = vyrmavsPath();

// QVERIFY and QCOMPARE leave only this helper when they fail, so the calling test is marked failed
// but goes on to its next line.
void writeOrFail(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Two items joined by a one-second Dissolve, into dir/timeline.avs.
QByteArray timelineWithDissolve(const QString &dir)
{
    VyrmTransParser parser;
    parser.setPatternFile(QStringLiteral("Dissolve"), QStringLiteral("Dissolve.pat"));
    VyrEffectModel dissolve;
    if (!readModel(transitionJson(1000), dissolve))
        return QByteArray();
    MediaInfo item;
    item.properties.insert(QStringLiteral("url"), QStringLiteral("/m/a.mp4"));
    item.properties.insert(QStringLiteral("type"), QStringLiteral("video"));
    QVector<MediaInfo> items{item, item};
    QVector<VyrEffectModel *> joints{&dissolve};
    VideoAudioInfo info;
    VyrmAVSScriptGenerator generator(&parser);
    const QString script = dir + QStringLiteral("/timeline.avs");
    if (!generator.generateScript(items, joints, nullptr, info, VyrmAVSScriptGenerator::GEN_PLAIN,
                                  script, dir))
        return QByteArray();
    return readFile(script);
}

// A project whose one item has no type, so that the timeline logs an entry.
QString untypedProject(const QString &dir)
{
    const QString path = dir + QStringLiteral("/untyped.json");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("{ \"items\": [ { \"properties\": { \"url\": \"/m/a.mp4\" } } ] }\n");
    return path;
}
// As root: *program and *prefix run the tool as nobody, a second user,
// through setpriv, and the test's temporary folders and work become
// passable for it; false without setpriv.
bool asSecondUser(const QString &work, QString *program, QStringList *prefix)
{
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        return false;
    for (const QString &folder : {QDir::tempPath(), work})
        if (::chmod(QFile::encodeName(folder).constData(), 0711) != 0)
            return false;
    *program = QStringLiteral("setpriv");
    *prefix = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups"), kCli};
    return true;
}
} // namespace

class TestOverrides : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row. An empty string means unset,
    // and toolPath() and logDirectory() begin by checking the unset state, so an override left
    // behind by an earlier test would fail them.
    void cleanup()
    {
        VyrmAVSScriptGenerator::setPatternDirectory(QString());
        VyrmASFfmSIndex::setToolPath(QString());
        VyrmAvsScriptUtils::setLogDirectory(QString());
    }

    void patternDirectory_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("expected");
        const QString app = QCoreApplication::applicationDirPath();
        // Without a bundle, the installed patterns, when this machine has them.
        const QString installed = installedPatternFolder();
        QTest::newRow("unset: the bundle's")
            << QString()
            << (QFileInfo(installed).isDir()
                    ? installed
                    : app + QStringLiteral("/../Resources/AVSScripts/Pattern/"));
        QTest::newRow("a folder") << QStringLiteral("/usr/share/vyrm/Pattern")
                                  << QStringLiteral("/usr/share/vyrm/Pattern/");
        QTest::newRow("ending with /") << QStringLiteral("/opt/p/") << QStringLiteral("/opt/p/");
        QTest::newRow("relative: made absolute")
            << QStringLiteral("pat") << QDir::currentPath() + QStringLiteral("/pat/");
    }

    void patternDirectory()
    {
        QFETCH(QString, set);
        QFETCH(QString, expected);
        // The override is static, so it reaches a generator created afterwards. No parser is
        // needed just to ask for the folder.
        VyrmAVSScriptGenerator::setPatternDirectory(set);
        QCOMPARE(VyrmAVSScriptGenerator(nullptr).getPrivateFilePath(), expected);
    }

    // Imports come from the folder, and a transition is checked against it.
    void scriptsUseThePatternDirectory()
    {
        QTemporaryDir work;
        VyrmAVSScriptGenerator::setPatternDirectory(kPatterns);
        const QByteArray script = timelineWithDissolve(work.path());
        QVERIFY2(script.contains(
                     QByteArray("import(\"" + kPatterns.toUtf8() + "/StandardHeader.pat\")\n")),
                 script.constData());
        QVERIFY2(script.contains(
                     QByteArray("import(\"" + kPatterns.toUtf8() + "/Dissolve.pat\") : NOP\n")),
                 script.constData());

        // A folder without the transition's pattern: the joint is a cut.
        TestTmpDir::clearLogs();
        VyrmAVSScriptGenerator::setPatternDirectory(work.path());
        const QByteArray cut = timelineWithDissolve(work.path());
        QVERIFY(cut.contains(
            QByteArray("import(\"" + work.path().toUtf8() + "/StandardHeader.pat\")\n")));
        QVERIFY(!cut.contains("Dissolve.pat"));
        QVERIFY(TestTmpDir::readLog().contains("vyrmavsscriptgenerator(324): in jointIsValid"));
    }

    void toolPath()
    {
        // Unset: the bundle rule (no tool here, so the plain makeidx path).
        QCOMPARE(VyrmASFfmSIndex::toolPath(),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/makeidx"));
        // The unset case has to be checked before this call, as the override stays in force until
        // cleanup().
        VyrmASFfmSIndex::setToolPath(kFakeTool);
        QCOMPARE(VyrmASFfmSIndex::toolPath(), kFakeTool);
        QTemporaryDir dir;
        VyrmASFfmSIndex index;
        index.setIndexFileDir(dir.path());
        QCOMPARE(index.toolVersion(), 4); // the fake tool's answer
        // A bare name is never looked up in PATH.
        VyrmASFfmSIndex::setToolPath(QStringLiteral("makeidx"));
        // The bare name is resolved against the current folder, in the same way as a relative
        // pattern folder.
        QCOMPARE(VyrmASFfmSIndex::toolPath(), QDir::currentPath() + QStringLiteral("/makeidx"));
    }

    void logDirectory_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("a folder") << QString();
        QTest::newRow("ending with /") << QStringLiteral("/");
    }

    void logDirectory()
    {
        QFETCH(QString, suffix);
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QCOMPARE(VyrmAvsScriptUtils::logFilePath(), TestTmpDir::logPath());
        QTemporaryDir dir;
        VyrmAvsScriptUtils::setLogDirectory(dir.path() + suffix);
        const QString path = dir.path() + QLatin1Char('/') + name + QStringLiteral(".1.log");
        QCOMPARE(VyrmAvsScriptUtils::logFilePath(), path);
        TestTmpDir::clearLogs();
        logFailure(VyrmFailure::ScriptNotOpened);
        QVERIFY(readFile(path).startsWith("vyrmavsscriptgenerator(72): in generateScript : "));
        QVERIFY(!QFile::exists(TestTmpDir::logPath()));
    }

    // vyrmavs's --pattern-dir, --makeidx and --log-dir, also as --name=value.
    void commandLineOptions()
    {
        QTemporaryDir work;
        const QString logs = work.filePath(QStringLiteral("logs"));
        QVERIFY(QDir().mkpath(logs));
        const QString script = work.filePath(QStringLiteral("a.avs"));
        // The two spellings are mixed on purpose: --pattern-dir carries its value after "=", while
        // --log-dir takes the next argument.
        ProgramRun r = runProgram(kCli, {QStringLiteral("timeline"), untypedProject(work.path()),
                                         QStringLiteral("-o"), script,
                                         QStringLiteral("--pattern-dir=") + kPatterns,
                                         QStringLiteral("--log-dir"), logs});
        QCOMPARE(r.exitCode, 0);
        // The untyped item is logged, yet the exit code is 0 and stderr stays empty: the entry
        // belongs in the log file only.
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        QVERIFY(readFile(script).contains(
            QByteArray("import(\"" + kPatterns.toUtf8() + "/StandardHeader.pat\")")));
        QVERIFY(readFile(logs + QStringLiteral("/vyrmavs.1.log"))
                    .startsWith("vyrmavsscriptgenerator(236): in processMediaItem : "));

        const QString indexDir = work.filePath(QStringLiteral("idx"));
        QVERIFY(QDir().mkpath(indexDir));
        r = runProgram(kCli,
                       {QStringLiteral("state"), QStringLiteral("/m/a.mp4"),
                        QStringLiteral("--dir"), indexDir, QStringLiteral("--makeidx"), kFakeTool});
        QCOMPARE(r.exitCode, 0);
        // The answer is a number, a space and a path inside the folder given with --dir, so this
        // line checks that option as well.
        QVERIFY2(r.out.startsWith(QByteArray("5 " + indexDir.toUtf8() + "/")), r.out.constData());

        // Without it, this build's own makeidx beside vyrmavs; a missing one is named.
        const QString missing = work.filePath(QStringLiteral("no-makeidx"));
        r = runProgram(kCli,
                       {QStringLiteral("state"), QStringLiteral("/m/a.mp4"),
                        QStringLiteral("--dir"), indexDir, QStringLiteral("--makeidx"), missing});
        // A tool that cannot be found ends with 1, unlike the option errors below, which end with
        // 2.
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(missing.toUtf8()), r.err.constData());
    }

    void commandLineOptionErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("--log-dir not a folder")
            << QStringList{QStringLiteral("--log-dir"), QStringLiteral("/nonexistent/logs")}
            << QByteArray("vyrmavs timeline: --log-dir is not a folder: /nonexistent/logs\n");
        QTest::newRow("no value")
            << QStringList{QStringLiteral("--pattern-dir")}
            << QByteArray("vyrmavs timeline: missing value after '--pattern-dir' (see --help)\n");
    }

    void commandLineOptionErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        QTemporaryDir work;
        // The command is complete and valid without args, so the exit code and message can come
        // only from the option under test.
        const ProgramRun r = runProgram(
            kCli, QStringList{QStringLiteral("timeline"), untypedProject(work.path()),
                              QStringLiteral("-o"), work.filePath(QStringLiteral("a.avs"))} +
                      args);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err, message);
        // The option error has to stop the run before any script is written.
        QVERIFY(!QFile::exists(work.filePath(QStringLiteral("a.avs"))));
    }

    // The default log lies in a folder of the user's own: $XDG_RUNTIME_DIR's
    // vyrmavs/, else the cache folder's, else <tmp>/vyrmavs-UID; one that
    // cannot be written is reported once on stderr, and the job still runs.
    void defaultLogPlaces_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("writable");
        QTest::newRow("runtime folder") << QStringLiteral("runtime") << true;
        QTest::newRow("cache folder") << QStringLiteral("cache") << true;
        QTest::newRow("temporary folder") << QStringLiteral("tmp") << true;
        QTest::newRow("log that cannot be written") << QStringLiteral("runtime") << false;
    }

    void defaultLogPlaces()
    {
        QFETCH(QString, place);
        QFETCH(bool, writable);
        QTemporaryDir work;
        const QString runtime = work.filePath(QStringLiteral("runtime"));
        const QString cache = work.filePath(QStringLiteral("cache"));
        const QString tmp = work.filePath(QStringLiteral("tmp"));
        for (const QString &folder : {runtime, cache, tmp})
            QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
        // A file where a folder would be: no folder below it, also for root.
        const QString none = work.filePath(QStringLiteral("file"));
        writeOrFail(none, QByteArray());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), none + QStringLiteral("/cache"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        QString log;
        if (place == QLatin1String("runtime")) {
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            log = runtime + QStringLiteral("/vyrmavs/vyrmavs.1.log");
        } else if (place == QLatin1String("cache")) {
            env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
            log = cache + QStringLiteral("/vyrmavs/vyrmavs.1.log");
        } else {
            log = tmp + QStringLiteral("/vyrmavs-%1/vyrmavs.1.log").arg(::geteuid());
        }
        QByteArray expected;
        if (!writable) {
            // A folder under the log's name: written by nobody, not even root.
            QVERIFY(QDir().mkpath(log));
            expected = "vyrmavs: the log file " + QFile::encodeName(log) +
                       " cannot be written; nothing is logged (give --log-dir DIR)\n";
        }
        const QString script = work.filePath(QStringLiteral("a.avs"));
        const ProgramRun r =
            runProgram(kCli,
                       {QStringLiteral("timeline"), untypedProject(work.path()),
                        QStringLiteral("-o"), script, QStringLiteral("--pattern-dir"), kPatterns},
                       QString(), 30000, env);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, expected);
        QVERIFY(QFile::exists(script));
        if (writable) {
            QVERIFY(
                readFile(log).startsWith("vyrmavsscriptgenerator(236): in processMediaItem : "));
            struct stat folder;
            QVERIFY(::stat(QFile::encodeName(QFileInfo(log).path()).constData(), &folder) == 0);
            QCOMPARE(folder.st_mode & 0777, mode_t(0700));
        }
    }

    // The folder <tmp>/vyrmavs-UID held by another user (here: open to every
    // user) is not written into: the log goes to a fresh folder of the
    // run's own, which a failed job's message names. The log used to be a
    // fixed name in the shared temporary folder, the first user's for all.
    void takenTemporaryLogFolder()
    {
        QTemporaryDir work;
        const QString tmp = work.filePath(QStringLiteral("tmp"));
        const QString taken = tmp + QStringLiteral("/vyrmavs-%1").arg(::geteuid());
        QVERIFY(QDir().mkpath(taken));
        QVERIFY(::chmod(QFile::encodeName(taken).constData(), 0777) == 0);
        const QString none = work.filePath(QStringLiteral("file"));
        writeOrFail(none, QByteArray());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), none + QStringLiteral("/cache"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        // An empty timeline fails and names its log.
        const QString project = work.filePath(QStringLiteral("empty.json"));
        writeOrFail(project, "{\"items\": []}");
        const QString script = work.filePath(QStringLiteral("a.avs"));
        const ProgramRun r = runProgram(kCli,
                                        {QStringLiteral("timeline"), project, QStringLiteral("-o"),
                                         script, QStringLiteral("--pattern-dir"), kPatterns},
                                        QString(), 30000, env);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(QDir(taken).isEmpty());
        const QRegularExpression named(
            QStringLiteral("see the log (%1-[^/]{6}/vyrmavs\\.1\\.log)\n$")
                .arg(QRegularExpression::escape(taken)));
        const QRegularExpressionMatch match = named.match(QString::fromUtf8(r.err));
        QVERIFY2(match.hasMatch(), r.err.constData());
        QVERIFY(readFile(match.captured(1)).contains(": in endScript : "));
        QVERIFY(VyrmOwnFile::isOwnFolder(QFileInfo(match.captured(1)).path()));
    }

    // A --log-dir that this user cannot write is refused before the job, as
    // the command would record nothing; it used to run and say nothing.
    void unwritableLogDirIsRefused()
    {
        QTemporaryDir work;
        const QString logs = work.filePath(QStringLiteral("logs"));
        QVERIFY(QDir().mkpath(logs));
        QVERIFY(::chmod(QFile::encodeName(logs).constData(), 0555) == 0);
        QString program = kCli;
        QStringList prefix;
        // Root writes anywhere; nobody cannot write root's folder.
        if (::geteuid() == 0 && !asSecondUser(work.path(), &program, &prefix))
            QSKIP("running as root without setpriv: no second user to run as");
        // A temporary folder that the second user can write, for Qt's own files.
        const QString shared = work.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), shared);
        // The test's runtime folder is not the second user's: Qt would say so.
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const QString script = work.filePath(QStringLiteral("a.avs"));
        const ProgramRun r = runProgram(
            program,
            prefix + QStringList{QStringLiteral("timeline"), untypedProject(work.path()),
                                 QStringLiteral("-o"), script, QStringLiteral("--log-dir"), logs},
            QString(), 30000, env);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err, "vyrmavs timeline: --log-dir " + QFile::encodeName(logs) + ": the log " +
                            QFile::encodeName(logs) +
                            "/vyrmavs.1.log cannot be created (its folder is not writable)\n");
        QVERIFY(!QFile::exists(script));
        QVERIFY(::chmod(QFile::encodeName(logs).constData(), 0755) == 0);
    }

    // Without a runtime folder, a writable cache folder and a writable
    // temporary folder, the log cannot be created: an entry it could not take
    // is reported once, and the job runs; it used to log nothing, silently.
    // A job that logs nothing says nothing of the log.
    void uncreatableDefaultLogIsReported()
    {
        QTemporaryDir work;
        const QString closed = work.filePath(QStringLiteral("closed"));
        const QString open = work.filePath(QStringLiteral("open"));
        QVERIFY(QDir().mkpath(closed));
        QVERIFY(QDir().mkpath(open));
        QVERIFY(::chmod(QFile::encodeName(closed).constData(), 0555) == 0);
        QVERIFY(::chmod(QFile::encodeName(open).constData(), 01777) == 0);
        QString program = kCli;
        QStringList prefix;
        if (::geteuid() == 0 && !asSecondUser(work.path(), &program, &prefix))
            QSKIP("running as root without setpriv: no second user to run as");
        const uint uid = ::geteuid() == 0 ? 65534 : ::geteuid();
        // No kind the restyler knows: an entry (66), and nothing to do.
        const QString subtitle = open + QStringLiteral("/a.txt");
        writeOrFail(subtitle, "1\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), closed);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), closed + QStringLiteral("/cache"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const ProgramRun r =
            runProgram(program,
                       prefix + QStringList{QStringLiteral("style"), subtitle, QStringLiteral("-o"),
                                            subtitle + QStringLiteral(".style")},
                       QString(), 30000, env);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.err, "vyrmavs: the log file " + QFile::encodeName(closed) + "/vyrmavs-" +
                            QByteArray::number(uid) +
                            "/vyrmavs.1.log cannot be created (its folder is not writable); "
                            "nothing is logged (give --log-dir DIR)\n");
        QVERIFY(!QFile::exists(subtitle + QStringLiteral(".style")));

        writeOrFail(open + QStringLiteral("/b.srt"), "1\n");
        const ProgramRun quiet = runProgram(
            program,
            prefix + QStringList{QStringLiteral("style"), open + QStringLiteral("/b.srt"),
                                 QStringLiteral("-o"), open + QStringLiteral("/b.srt.style")},
            QString(), 30000, env);
        QCOMPARE(quiet.exitCode, 0);
        QCOMPARE(quiet.err, QByteArray());
        QVERIFY(QFile::exists(open + QStringLiteral("/b.srt.style")));
        QVERIFY(::chmod(QFile::encodeName(closed).constData(), 0755) == 0);
    }
};

VYRM_TEST_MAIN(QGuiApplication, TestOverrides)
#include "tst_overrides.moc"
