// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Every command and library call that writes a result, under faults: a file
// system of the test's own that fills up, a file-size limit (a write error,
// or the kill that comes with it), SIGKILL, SIGTERM or SIGINT in the middle
// of the write. The name keeps the last good file and nothing partial is
// left beside it (but by SIGKILL, which leaves its temporary).
#include "testsupport.h"
#include "vyrmasffmsindex.h"
#include "vyrmassgenerator.h"
#include "vyrmassresampler.h"
#include "vyrmavsscriptgenerator.h"
#include "vyrmprojectfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Starts tools and library calls on a folder that already holds good output, breaks the write, and
// compares what the folder contains afterwards. initTestCase makes the shared inputs; commandRows
// describes commands with placeholders, which expand fills in for each run. Commands meet their
// fault through a shell script or a signal, while library calls run in the test's own process
// under FileSizeLimit. snapshot and plant use the same map from relative path to bytes, so a seed
// can be compared directly with what is left. The last two tests cover which file an output name
// ends up writing.
const QByteArray kOld = "the last good output\n";

// A single quote cannot stand inside a single-quoted shell word, so each one closes the word, adds
// an escaped quote and opens the word again: it's becomes 'it'\''s'. Needed because paths and
// arguments are pasted into script text.
QString shQuote(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Every file under dir with its bytes (links as "-> target").
QVariantMap snapshot(const QString &dir)
{
    QVariantMap files;
    const QDir root(dir);
    // Folders still to be read, as paths relative to dir; the empty string is dir itself. Keys
    // built from them look like idx/name, the form a seed uses. Folders get no entry of their own,
    // so an empty one goes unseen.
    QStringList pending{QString()};
    while (!pending.isEmpty()) {
        const QString sub = pending.takeFirst();
        const QDir d(root.filePath(sub));
        const auto entries =
            d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &e : entries) {
            const QString name =
                sub.isEmpty() ? e.fileName() : sub + QLatin1Char('/') + e.fileName();
            // Tested before isDir, which follows links: a link to a folder is recorded as a link
            // and not walked, so a loop of links cannot keep the queue filled.
            if (e.isSymLink())
                files.insert(name,
                             QByteArray(QByteArray("-> ") + QFile::encodeName(e.symLinkTarget())));
            else if (e.isDir())
                pending << name;
            else
                files.insert(name, readFile(e.filePath()));
        }
    }
    return files;
}

bool plant(const QString &dir, const QVariantMap &files)
{
    // dir and the parent folders come into being as the files are written, so an empty map creates
    // nothing. The first failure ends the loop and may leave some of the files in place.
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = QDir(dir).filePath(it.key());
        if (!QDir().mkpath(QFileInfo(path).path()) || !writeFile(path, it.value().toByteArray()))
            return false;
    }
    return true;
}

// A command, "@FS@" standing for the folder under test and "@IN@" for the
// inputs; the seed is what the folder holds before, and every file of it
// must stay as it was.
struct CommandRow
{
    QByteArray name;
    QStringList args;
    QVariantMap seed;
    QString output;
    int limitBlocks = 2; // of 512 bytes, under the size of the output
};

// The limit on the size of every file a process writes, and what a write
// past it does (the default kills with SIGXFSZ).
class FileSizeLimit
{
public:
    // Ignoring the signal turns a write past the limit into an EFBIG error that the writer can
    // handle. Limit and signal disposition belong to the whole process, so the object should live
    // for the call under test and no longer.
    FileSizeLimit(rlim_t bytes, bool ignoreSignal)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previous = ::signal(SIGXFSZ, ignoreSignal ? SIG_IGN : SIG_DFL);
        struct rlimit limit = saved;
        // Lowering just the soft limit leaves the hard one in place, which lets the destructor
        // raise it again without privileges.
        limit.rlim_cur = bytes;
        ok = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit is lifted first, so no write in between can meet it with a disposition that kills.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, previous);
    }
    bool ok = false;

private:
    struct rlimit saved;
    void (*previous)(int);
};
} // namespace

class TestWriteFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before the data functions, and they rely on it: commandRows reads
    // toolVersion and paths under root.
    void initTestCase();
    void commandUnderFault_data();
    void commandUnderFault();
    void commandKilled_data();
    void commandKilled();
    void libraryCallOverLimit_data();
    void libraryCallOverLimit();
    void outputNames_data();
    void outputNames();
    void standardOutput_data();
    void standardOutput();

private:
    QString in(const QString &name) const { return root.filePath(QLatin1String("in/") + name); }
    QVector<CommandRow> commandRows(bool onlyLarge) const;
    QStringList expand(const QStringList &args, const QString &fs) const;
    QProcessEnvironment environment(const QString &logDir) const;

    QTemporaryDir root;
    QString toolVersion;
    // Output of undisturbed runs, keyed by the unexpanded arguments; commandKilled fills it and
    // reads it.
    QHash<QString, QByteArray> completeOutputs;
};

void TestWriteFaults::initTestCase()
{
    QVERIFY(root.isValid());
    QVERIFY(QDir().mkpath(in(QStringLiteral("cache"))));
    // 4 s at 25 fps make 100 small frames, real media for the index and makeidx rows to read.
    // ffmpeg must be on the PATH; without it the test fails here, before a row has run.
    const ProgramRun media = runProgram(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
         QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=64x48:rate=25:duration=4"), QStringLiteral("-c:v"),
         QStringLiteral("mpeg4"), in(QStringLiteral("clip.mp4"))},
        QString(), 60000);
    QVERIFY2(media.exitCode == 0, media.err.constData());
    const ProgramRun version =
        runProgram(QStringLiteral(VYRM_BIN_DIR "/makeidx"), {QStringLiteral("--verion")});
    QVERIFY(version.out.startsWith("version:"));
    toolVersion = QString::fromLatin1(version.out.mid(8).trimmed());

    // Item 0 has a long name, so that even a one-item script is larger
    // than a page of the small file system.
    QString longName = root.filePath(QStringLiteral("media"));
    // Each round adds 121 characters, so the loop ends with a length from 3000 to 3120. Components
    // of 120 stay under the 255-byte limit of a name, and the whole under the usual 4096 of a
    // path. Nothing is created at this path.
    while (longName.size() < 3000)
        longName += QLatin1Char('/') + QString(120, QLatin1Char('m'));
    const auto item = [](const QString &url, const QString &type) {
        return QJsonObject{
            {QStringLiteral("properties"), QJsonObject{{QStringLiteral("url"), url},
                                                       {QStringLiteral("type"), type},
                                                       {QStringLiteral("useaudio"), true},
                                                       {QStringLiteral("ss"), 0},
                                                       {QStringLiteral("t"), 4}}}};
    };
    QJsonObject voice = item(longName + QLatin1String("/voice.wav"), QStringLiteral("audio"));
    voice.insert(
        QStringLiteral("effects"),
        QJsonObject{{QStringLiteral("audioEffect"),
                     QJsonObject{{QStringLiteral("name"), QStringLiteral("Audio_Echo")},
                                 {QStringLiteral("checked"), true},
                                 {QStringLiteral("data"),
                                  QJsonObject{{QStringLiteral("audio_echo_gainin"), 80}}}}}});
    // The two long-named items are there whatever the count. The loop adds the others from index
    // 2, so project(40) has 38 short-named ones.
    const auto project = [&](int items) {
        QJsonArray list{item(longName + QLatin1String("/clip.mp4"), QStringLiteral("video")),
                        voice};
        for (int i = 2; i < items; ++i)
            list.append(item(QStringLiteral("/media/clip-%1.mp4").arg(i), QStringLiteral("video")));
        return QJsonDocument(QJsonObject{{QStringLiteral("output"),
                                          QJsonObject{{QStringLiteral("width"), 1280},
                                                      {QStringLiteral("height"), 720}}},
                                         {QStringLiteral("items"), list}})
            .toJson();
    };
    QVERIFY(writeFile(in(QStringLiteral("project.json")), project(40)));
    // Large enough to be caught while it is being written.
    QVERIFY(writeFile(in(QStringLiteral("large.json")), project(6000)));

    // The script is laid out for 640x360 while the rows ask for 1280x720, a factor of 2 in each
    // direction. A dialogue line has 113 bytes: 400 of them make about 45 KB, 300000 about 34 MB.
    const auto script = [](int lines) {
        QByteArray text = "[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 360\n\n"
                          "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, "
                          "SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, "
                          "StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
                          "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
                          "Style: Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,"
                          "0,0,0,0,100,100,0,0,1,2,2,2,10,10,10,1\n\n[Events]\nFormat: Layer, "
                          "Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
        for (int i = 0; i < lines; ++i)
            text += "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\pos(320,180)\\fs30}"
                    "A line of the script, long enough to count\n";
        return text;
    };
    QVERIFY(writeFile(in(QStringLiteral("small.ass")), script(400)));
    QVERIFY(writeFile(in(QStringLiteral("large.ass")), script(300000)));
}

QStringList TestWriteFaults::expand(const QStringList &args, const QString &fs) const
{
    QStringList out;
    // Takes a copy of each argument, because replace changes the string in place. With fs as
    // /t/fs, @FS@/out.avs becomes /t/fs/out.avs.
    for (QString a : args)
        out << a.replace(QLatin1String("@FS@"), fs)
                   .replace(QLatin1String("@IN@"), root.filePath(QStringLiteral("in")));
    return out;
}

QProcessEnvironment TestWriteFaults::environment(const QString &logDir) const
{
    // runProgram replaces the whole environment with what it is given, so this starts from the
    // current one to keep PATH and the rest.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The log of the run kept small and out of the file system under test.
    env.insert(QStringLiteral("TMPDIR"), logDir);
    return env;
}

// With onlyLarge there are three rows, timeline and the two style forms, whose large inputs keep
// the write going long enough to be interrupted. Otherwise nine rows read the small inputs. In
// both sets the seed holds kOld under the output's name, which the tests take for granted.
QVector<CommandRow> TestWriteFaults::commandRows(bool onlyLarge) const
{
    QVector<CommandRow> rows;

    const QString project = QStringLiteral("@IN@/project.json");
    const QStringList cache{QStringLiteral("--cache-dir"), QStringLiteral("@IN@/cache")};
    const QVariantMap old{{QStringLiteral("out.avs"), kOld}};
    const QStringList out{QStringLiteral("-o"), QStringLiteral("@FS@/out.avs")};
    const auto row = [&](const char *name, const QStringList &args, const QVariantMap &seed,
                         const QString &output) {
        rows.append({name, args, seed, output});
    };
    // A style file is smaller than one block.
    const auto small = [&] { rows.back().limitBlocks = 0; };
    row("timeline",
        QStringList{QStringLiteral("timeline"),
                    onlyLarge ? QStringLiteral("@IN@/large.json") : project} +
            out + cache,
        old, QStringLiteral("out.avs"));
    const QVariantMap oldCopy{{QStringLiteral("out.ass"), kOld}};
    const QStringList style{QStringLiteral("style"),
                            onlyLarge ? QStringLiteral("@IN@/large.ass")
                                      : QStringLiteral("@IN@/small.ass"),
                            QStringLiteral("-o"),
                            QStringLiteral("@FS@/out.ass"),
                            QStringLiteral("--size"),
                            QStringLiteral("1280x720")};
    row("style, restyled copy", style, oldCopy, QStringLiteral("out.ass"));
    row("style --resample", style + QStringList{QStringLiteral("--resample")}, oldCopy,
        QStringLiteral("out.ass"));
    if (onlyLarge)
        return rows;
    row("segment",
        QStringList{QStringLiteral("segment"), project, QStringLiteral("--item"),
                    QStringLiteral("0"), QStringLiteral("--head-ms"), QStringLiteral("500")} +
            out + cache,
        old, QStringLiteral("out.avs"));
    row("direct",
        QStringList{QStringLiteral("direct"), project, QStringLiteral("--item"),
                    QStringLiteral("0")} +
            out + cache,
        old, QStringLiteral("out.avs"));
    row("audio-effect",
        QStringList{QStringLiteral("audio-effect"), project, QStringLiteral("--item"),
                    QStringLiteral("1")} +
            out + cache,
        old, QStringLiteral("out.avs"));
    // The style file must lie beside its subtitle.
    row("style, SRT style file",
        {QStringLiteral("style"), QStringLiteral("@FS@/sub.srt"), QStringLiteral("-o"),
         QStringLiteral("@FS@/sub.srt.style"), QStringLiteral("--size"),
         QStringLiteral("1280x720")},
        {{QStringLiteral("sub.srt"), QByteArray("1\n00:00:01,000 --> 00:00:02,000\nHello\n")},
         {QStringLiteral("sub.srt.style"), kOld}},
        QStringLiteral("sub.srt.style"));
    // Acts on the row added last, so it has to follow that row directly. With 0 blocks the first
    // byte written is already past the limit.
    small();
    // An index of the last version of the tool, made for another source.
    const QString indexName = VyrmAVSScriptGenerator::makeCacheFile(QStringLiteral("idx/"),
                                                                    in(QStringLiteral("clip.mp4")));
    // The index name is worked out from the same absolute path that @IN@/clip.mp4 expands to, so
    // that the command arrives at the seeded file. The idx/ in front makes it a key relative to
    // the folder under test.
    row("index",
        {QStringLiteral("index"), QStringLiteral("@IN@/clip.mp4"), QStringLiteral("--dir"),
         QStringLiteral("@FS@/idx")},
        {{QStringLiteral("idx/indexversion.dat"),
          QByteArray(QByteArray("current_idx_version=") + toolVersion.toLatin1() + '\n')},
         {indexName, kOld}},
        indexName);
    row("makeidx",
        {QStringLiteral(VYRM_BIN_DIR "/makeidx"), QStringLiteral("@IN@/clip.mp4"),
         QStringLiteral("@FS@/clip.ffindex")},
        {{QStringLiteral("clip.ffindex"), kOld}}, QStringLiteral("clip.ffindex"));
    return rows;
}

void TestWriteFaults::commandUnderFault_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QVariantMap>("seed");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("limitBlocks");
    // The fault text ends the row name and is also the value that commandUnderFault compares, so
    // new wording has to be changed there too. Three faults with nine commands make 27 rows.
    for (const char *fault : {"full file system", "write error", "killed at the size limit"}) {
        for (const CommandRow &c : commandRows(false))
            QTest::newRow(QByteArray(c.name + ", " + fault).constData())
                << c.args << c.seed << c.output << QString::fromLatin1(fault) << c.limitBlocks;
    }
}

void TestWriteFaults::commandUnderFault()
{
    QFETCH(QStringList, args);
    QFETCH(QVariantMap, seed);
    QFETCH(QString, output);
    QFETCH(QString, fault);
    QFETCH(int, limitBlocks);
    {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString fs = work.filePath(QStringLiteral("fs"));
        const QString logs = work.filePath(QStringLiteral("logs"));
        QVERIFY(QDir().mkpath(fs) && QDir().mkpath(logs));
        QStringList command = expand(args, fs);
        if (!command.first().startsWith(QLatin1Char('/')))
            command.prepend(vyrmavsPath());
        QStringList quoted;
        for (const QString &a : command)
            quoted << shQuote(a);

        // The seed is planted inside the run, on the small file system
        // where there is one.
        const QString seedDir = work.filePath(QStringLiteral("seed"));
        // The cp in the script needs seedDir to exist, and plant makes it only when the seed has
        // at least one file.
        QVERIFY(plant(seedDir, seed));
        QString sh;
        // The seed goes in before the filler takes the remaining space. The mount disappears with
        // the namespace, so the contents are copied to after while the shell still runs, and
        // without the filler, which would count as left behind. rc is saved first because rm and
        // cp overwrite $?. A single arg call fills the places in one pass, so a percent sign in a
        // path is not taken for another place.
        if (fault == QLatin1String("full file system")) {
            // A private mount namespace: the file system is seen only by
            // this run; it is filled before the command starts.
            sh = QStringLiteral("mount -t tmpfs -o size=256k vyrmfull %1 || exit 97\n"
                                "cp -R %2/. %1/ && { cat /dev/zero > %1/filler; } 2>/dev/null\n"
                                "%3\nrc=$?\nrm -f %1/filler\ncp -R %1/. %4/\nexit $rc\n")
                     .arg(shQuote(fs), shQuote(seedDir), quoted.join(QLatin1Char(' ')),
                          shQuote(work.filePath(QStringLiteral("after"))));
            QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("after"))));
        } else {
            // Copying comes before ulimit, since a limit of 0 blocks would stop the seed too. An
            // ignored signal stays ignored across exec, so the trap makes the tool's write fail
            // with an error; without it SIGXFSZ ends the process. The trap text brings its own
            // newline, so leaving it empty adds no line.
            sh = QStringLiteral("cp -R %1/. %2/ || exit 98\nulimit -f %3\n%4%5\n")
                     .arg(shQuote(seedDir), shQuote(fs), QString::number(limitBlocks),
                          fault == QLatin1String("write error") ? QStringLiteral("trap '' XFSZ\n")
                                                                : QString(),
                          quoted.join(QLatin1Char(' ')));
        }
        QStringList runner{QStringLiteral("/bin/sh"), QStringLiteral("-c"), sh};
        // Mounting needs root rights; the mapped user has them inside the new namespaces without
        // holding them outside.
        if (fault == QLatin1String("full file system"))
            runner = QStringList{QStringLiteral("unshare"), QStringLiteral("--user"),
                                 QStringLiteral("--map-root-user"), QStringLiteral("--mount")} +
                     runner;
        const ProgramRun r =
            runProgram(runner.first(), runner.mid(1), QString(), 60000, environment(logs));
        const QString what = fault + QLatin1String(": ") + QString::fromUtf8(r.err);
        // The kernel may refuse the namespace (unshare fails) or the mount
        // in it (97).
        if (fault == QLatin1String("full file system") &&
            (r.exitCode == 97 || (r.exitCode == 1 && r.err.startsWith("unshare")))) {
            QSKIP(qPrintable(QLatin1String("no small file system of our own here, the row did "
                                           "not run: ") +
                             QString::fromUtf8(r.err)));
        }
        // 97 and 98 are the script's own codes for a failed setup and say nothing about the tool.
        // After a kill two results are possible: the shell reports 128 plus the signal number, or,
        // if the command took the shell's place, runProgram gives -1. The other two faults must
        // end in a plain exit code 1.
        QVERIFY2(r.exitCode != 97 && r.exitCode != 98, qPrintable(what));
        // The index command outlives the tool killed under it.
        if (fault == QLatin1String("killed at the size limit"))
            QVERIFY2(r.exitCode != 0, qPrintable(what));
        else
            QVERIFY2(r.exitCode == 1 && !r.crashed, qPrintable(what));

        const QVariantMap after = snapshot(fault == QLatin1String("full file system")
                                               ? work.filePath(QStringLiteral("after"))
                                               : fs);
        QCOMPARE(after.value(output).toByteArray(), kOld);
        // Covers the files planted beside the output as well, such as sub.srt and
        // indexversion.dat, which the command must not change.
        for (auto it = seed.begin(); it != seed.end(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(),
                     qPrintable(fault + QLatin1String(": ") + it.key()));
        // A kill leaves its temporary behind; a failure removes it.
        for (auto it = after.begin(); it != after.end(); ++it) {
            if (seed.contains(it.key()))
                continue;
            // A temporary is named after the output with a dot and six more characters: out.avs
            // has 7, its temporary 14. Any other new file fails the row, and so does a temporary
            // after a fault that the tool survived.
            QVERIFY2(fault == QLatin1String("killed at the size limit") &&
                         it.key().startsWith(output + QLatin1Char('.')) &&
                         it.key().size() == output.size() + 7,
                     qPrintable(fault + QLatin1String(": left behind: ") + it.key()));
        }
    }
}

void TestWriteFaults::commandKilled_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QVariantMap>("seed");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("signal");
    const std::pair<const char *, int> stops[] = {
        {"SIGKILL", SIGKILL}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
    for (const auto &sig : stops) {
        for (const CommandRow &c : commandRows(true))
            QTest::newRow(QByteArray(c.name + ", " + sig.first).constData())
                << c.args << c.seed << c.output << sig.second;
    }
}

void TestWriteFaults::commandKilled()
{
    QFETCH(QStringList, args);
    QFETCH(QVariantMap, seed);
    QFETCH(QString, output);
    QFETCH(int, signal);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString fs = work.filePath(QStringLiteral("fs"));
    const QString name = QDir(fs).filePath(output);
    // Started without a shell in between, so the process id used below is the tool's own and the
    // signal reaches it directly.
    const QStringList command = expand(args, fs);
    // The whole new output, to tell a kill that came too late; once for
    // the rows of every signal.
    QVERIFY(QDir().mkpath(fs));
    // The placeholders are still in the key, so the rows of the three signals share one entry
    // although their folders differ. This holds as long as the output does not depend on the
    // folder's path.
    const QString key = args.join(QLatin1Char('\n'));
    if (!completeOutputs.contains(key)) {
        const ProgramRun full =
            runProgram(vyrmavsPath(), command, QString(), 60000, environment(work.path()));
        QVERIFY2(full.exitCode == 0, full.err.constData());
        completeOutputs.insert(key, readFile(name));
    }
    const QByteArray complete = completeOutputs.value(key);

    bool caught = false;
    for (int attempt = 0; attempt < 3 && !caught; ++attempt) {
        // Each attempt starts from the seed again, as the one before has replaced the old output
        // with the complete file.
        QVERIFY(QDir(fs).removeRecursively() && QDir().mkpath(fs) && plant(fs, seed));
        QProcess p;
        p.setProcessEnvironment(environment(work.path()));
        p.start(vyrmavsPath(), command);
        QVERIFY(p.waitForStarted());
        // Killed as soon as new bytes stand anywhere in the folder: under
        // the name, or beside it.
        QElapsedTimer timer;
        timer.start();
        const auto writing = [&] {
            const QFileInfoList entries = QDir(fs).entryInfoList(QDir::Files | QDir::Hidden);
            for (const QFileInfo &e : entries) {
                // kOld has 21 bytes, so any other size above 0 under the name means new bytes.
                // Beside the name any file with content counts; this works because the large rows
                // seed nothing but the output, and TMPDIR is the parent folder, out of this
                // listing.
                if (e.filePath() == name ? e.size() > 0 && e.size() != kOld.size() : e.size() > 0)
                    return true;
            }
            return false;
        };
        // Looks every 0.2 ms. A finished file under the name ends the loop too, so leaving it does
        // not prove that the tool was caught in the middle; the comparison with complete decides
        // that.
        while (p.state() != QProcess::NotRunning && !writing() && timer.elapsed() < 30000)
            QThread::usleep(200);
        if (p.state() != QProcess::NotRunning) {
            ::kill(pid_t(p.processId()), signal);
            QVERIFY(p.waitForFinished());
        }
        const QByteArray left = readFile(name);
        if (left == complete)
            continue; // finished before it could be caught: once more
        caught = true;
        QVERIFY2(left == kOld, qPrintable(QStringLiteral("%1 bytes under the name, of %2")
                                              .arg(left.size())
                                              .arg(complete.size())));
        // Only SIGKILL, which nothing can handle, may leave the temporary.
        const QVariantMap after = snapshot(fs);
        for (auto it = after.begin(); it != after.end(); ++it)
            QVERIFY2(seed.contains(it.key()) ||
                         (signal == SIGKILL && it.key().startsWith(output + QLatin1Char('.'))),
                     qPrintable(QLatin1String("left behind: ") + it.key()));
    }
    // Three runs that all ended too early fail the row, so inputs too small for a fast machine do
    // not pass unnoticed.
    QVERIFY2(caught, "the write was never caught before its end");
}

void TestWriteFaults::libraryCallOverLimit_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("output");
    for (const char *call : {"timeline", "segment", "direct", "audio effect"})
        QTest::newRow(call) << QString::fromLatin1(call) << QStringLiteral("out.avs");
    QTest::newRow("style file") << QStringLiteral("style file") << QStringLiteral("sub.srt.style");
    QTest::newRow("restyled copy") << QStringLiteral("restyled copy") << QStringLiteral("out.ass");
    QTest::newRow("resample") << QStringLiteral("resample") << QStringLiteral("out.ass");
    QTest::newRow("version file, first use")
        << QStringLiteral("version file") << QStringLiteral("indexversion.dat");
}

void TestWriteFaults::libraryCallOverLimit()
{
    QFETCH(QString, call);
    QFETCH(QString, output);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString name = work.filePath(output);
    // The version file is the one case with no earlier file: nothing is seeded, and afterwards the
    // name must not exist.
    const bool first = call == QLatin1String("version file");
    if (!first)
        QVERIFY(writeFile(name, kOld));
    QVERIFY(writeFile(work.filePath(QStringLiteral("sub.srt")), "1\n"));
    VyrmProjectFile project;
    QVERIFY(project.load(in(QStringLiteral("project.json"))));
    VyrmAVSScriptGenerator generator(nullptr);
    VyrmASSGenerator style;
    VyrmASSResampler resampler;
    VyrmASFfmSIndex index;
    const QString cache = in(QStringLiteral("cache"));
    // Every entry is built but just one is run, later and under the limit. The project is loaded
    // above for the same reason: the limit should meet the chosen call and not the preparation.
    const std::map<QString, std::function<bool()>> calls{
        {QStringLiteral("timeline"),
         [&] {
             return generator.generateScript(project.items(), project.joints(), nullptr,
                                             project.output(), VyrmAVSScriptGenerator::GEN_FULL,
                                             name, cache);
         }},
        {QStringLiteral("segment"),
         [&] {
             return generator.generateScript(project.items()[0], 500, 0, project.output(),
                                             VyrmAVSScriptGenerator::GEN_FULL, name, cache);
         }},
        {QStringLiteral("direct"),
         [&] { return generator.generateScript(project.items()[0], name, cache); }},
        {QStringLiteral("audio effect"),
         [&] {
             return generator.generateScript(project.items()[1], project.items()[1].effectModel,
                                             name, cache);
         }},
        {QStringLiteral("style file"),
         [&] {
             return style.generateScript(work.filePath(QStringLiteral("sub.srt")), name,
                                         QSize(1280, 720), QFont(), Qt::white, 255, 0);
         }},
        {QStringLiteral("restyled copy"),
         [&] {
             return style.generateScript(in(QStringLiteral("small.ass")), name, QSize(1280, 720),
                                         QFont(), Qt::white, 255, 0);
         }},
        {QStringLiteral("resample"),
         [&] {
             return resampler.resample(in(QStringLiteral("small.ass")), name, QSize(1280, 720));
         }},
        {QStringLiteral("version file"), [&] {
             // No result is taken from this call, so success is judged by whether the file came
             // into being.
             index.setIndexFileDir(work.path());
             return QFileInfo::exists(name);
         }}};
    // Declared outside the block so that the limit is lifted before the checks below read files or
    // print messages.
    bool result;
    {
        // Smaller than each output (the version file's line has 22 bytes).
        FileSizeLimit limit(first ? 8 : call == QLatin1String("style file") ? 256 : 1024, true);
        QVERIFY(limit.ok);
        result = calls.at(call)();
    }
    QVERIFY(!result);
    QDir dir(work.path());
    QStringList expected{QStringLiteral("sub.srt")};
    if (!first) {
        QCOMPARE(readFile(name), kOld);
        expected << output;
    }
    // entryList sorts by name, so the expected names are put in the same order. Hidden files are
    // listed too, so a leftover that starts with a dot would show.
    expected.sort();
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), expected);
}

void TestWriteFaults::outputNames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("new file") << QStringLiteral("new");
    QTest::newRow("existing file keeps its mode") << QStringLiteral("mode");
    QTest::newRow("symbolic link keeps pointing at its file") << QStringLiteral("link");
    QTest::newRow("dangling link gets its file") << QStringLiteral("dangling");
    QTest::newRow("another owner's file keeps its owner") << QStringLiteral("owner");
    QTest::newRow("read-only file stays refused") << QStringLiteral("read-only");
    QTest::newRow("hard link: the name gets the new file") << QStringLiteral("hard");
    QTest::newRow("name at the length limit") << QStringLiteral("long");
    QTest::newRow("device") << QStringLiteral("device");
}

// What stands at the name decides what is replaced; the name itself is
// always the one asked for.
void TestWriteFaults::outputNames()
{
    QFETCH(QString, kind);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QDir d(work.path());
    QVERIFY(d.mkpath(QStringLiteral("real")));
    QString name = d.filePath(QStringLiteral("out.avs"));
    const QString target = d.filePath(QStringLiteral("real/target.avs"));
    if (kind == QLatin1String("mode")) {
        QVERIFY(writeFile(name, kOld));
        // 0604 is not what the usual umasks give a new file (022 gives 0644), so finding it again
        // shows that the mode was carried over.
        QVERIFY(::chmod(QFile::encodeName(name).constData(), 0604) == 0);
    } else if (kind == QLatin1String("owner")) {
        if (::geteuid() != 0)
            QSKIP("only root can give a file to another owner; the row did not run");
        QVERIFY(writeFile(name, kOld));
        QVERIFY(::chown(QFile::encodeName(name).constData(), 65534, 65534) == 0);
    } else if (kind == QLatin1String("read-only")) {
        if (::geteuid() == 0)
            QSKIP("root may write any file; the row did not run");
        QVERIFY(writeFile(name, kOld));
        QVERIFY(::chmod(QFile::encodeName(name).constData(), 0444) == 0);
    } else if (kind == QLatin1String("link")) {
        QVERIFY(writeFile(target, kOld));
        QVERIFY(QFile::link(QStringLiteral("real/target.avs"), name));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(QFile::link(QStringLiteral("real/target.avs"), name));
    } else if (kind == QLatin1String("hard")) {
        QVERIFY(writeFile(target, kOld));
        // Both names share one inode. Writing in place would change the target as well; replacing
        // the name leaves the old bytes there, which is checked below.
        QVERIFY(::link(QFile::encodeName(target).constData(),
                       QFile::encodeName(name).constData()) == 0);
    } else if (kind == QLatin1String("long")) {
        // 251 + 4 = 255 bytes, the longest name common Linux file systems take, so a temporary
        // named by adding characters to it could not be created.
        name = d.filePath(QString(251, QLatin1Char('n')) + QLatin1String(".avs"));
    } else if (kind == QLatin1String("device")) {
        // A rename over this name would put a plain file where the device was; the S_ISCHR check
        // below would catch that.
        name = QStringLiteral("/dev/null");
    }
    VyrmProjectFile project;
    QVERIFY(project.load(in(QStringLiteral("project.json"))));
    VyrmAVSScriptGenerator generator(nullptr);
    const bool written =
        generator.generateScript(project.items()[0], name, in(QStringLiteral("cache")));
    if (kind == QLatin1String("read-only")) {
        // The folder itself is writable, so a rename would succeed despite the file's mode; the
        // refusal has to come from the generator.
        QVERIFY(!written);
        QCOMPARE(readFile(name), kOld);
        QCOMPARE(d.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.avs")});
        return;
    }
    QVERIFY(written);

    struct stat info;
    // lstat describes the link itself; stat would follow it and hide that the link had been
    // replaced by a file.
    QVERIFY(::lstat(QFile::encodeName(name).constData(), &info) == 0);
    if (kind == QLatin1String("device")) {
        QVERIFY(S_ISCHR(info.st_mode));
        return;
    }
    const QByteArray script = readFile(name);
    QVERIFY(script.contains("import("));
    const bool viaLink = kind == QLatin1String("link") || kind == QLatin1String("dangling");
    QCOMPARE(S_ISLNK(info.st_mode), viaLink);
    if (viaLink)
        QCOMPARE(readFile(target), script);
    if (kind == QLatin1String("mode"))
        QCOMPARE(int(info.st_mode & 07777), 0604);
    if (kind == QLatin1String("new")) {
        // The mask can be read just by setting it, so it is set to 0 and put back at once. With
        // 022 a new file must have 0666 & ~022 = 0644; the 0600 of a private temporary would fail.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(int(info.st_mode & 07777), int(0666 & ~mask));
    }
    if (kind == QLatin1String("hard"))
        QCOMPARE(readFile(target), kOld);
    if (kind == QLatin1String("owner"))
        QVERIFY(info.st_uid == 65534 && info.st_gid == 65534);
    // Nothing left beside the name.
    QStringList expected{QFileInfo(name).fileName(), QStringLiteral("real")};
    expected.sort();
    QCOMPARE(d.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
             expected);
    // A temporary put beside the link's target would show up here as a second file.
    QCOMPARE(QDir(d.filePath(QStringLiteral("real"))).entryList(QDir::Files).size(),
             kind == QLatin1String("link") || kind == QLatin1String("dangling") ||
                     kind == QLatin1String("hard")
                 ? 1
                 : 0);
}

void TestWriteFaults::standardOutput_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::newRow("a pipe") << false;
    QTest::newRow("redirected to a file") << true;
}

// -o /dev/stdout writes into the stream the caller holds, also when that is
// a file: a rename would leave the shell writing to a file no name has.
void TestWriteFaults::standardOutput()
{
    QFETCH(bool, toFile);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString file = work.filePath(QStringLiteral("stdout.avs"));
    QVERIFY(writeFile(file, kOld));
    struct stat before;
    QVERIFY(::stat(QFile::encodeName(file).constData(), &before) == 0);
    const QStringList args{QStringLiteral("direct"),      in(QStringLiteral("project.json")),
                           QStringLiteral("--item"),      QStringLiteral("0"),
                           QStringLiteral("--cache-dir"), in(QStringLiteral("cache")),
                           QStringLiteral("-o"),          QStringLiteral("/dev/stdout")};
    // Only the file name is pasted into the script and needs quoting; program and arguments arrive
    // as $0 and $@. exec lets the tool take the shell's place, so the exit code is its own.
    const ProgramRun r =
        toFile ? runProgram(QStringLiteral("/bin/sh"),
                            QStringList{QStringLiteral("-c"),
                                        QStringLiteral("exec \"$0\" \"$@\" > ") + shQuote(file),
                                        vyrmavsPath()} +
                                args,
                            QString(), 30000, environment(work.path()))
               : runProgram(vyrmavsPath(), args, QString(), 30000, environment(work.path()));
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QByteArray script = toFile ? readFile(file) : r.out;
    QVERIFY(script.contains("import("));
    struct stat after;
    QVERIFY(::stat(QFile::encodeName(file).constData(), &after) == 0);
    // The shell's redirection empties the file but keeps its inode, so an equal number shows that
    // the open file was written and not replaced under its name.
    QCOMPARE(after.st_ino, before.st_ino);
    // TMPDIR is this folder too, so a log file written during the run would fail here just like a
    // temporary left behind.
    QCOMPARE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("stdout.avs")});
}

VYRM_TEST_MAIN(QCoreApplication, TestWriteFaults)

#include "tst_writefaults.moc"
