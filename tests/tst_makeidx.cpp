// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The real indexing tool on media made with ffmpeg, alone, under the index
// manager, and behind the index and state commands.
#include "testsupport.h"
#include "tst_ffmsindex_common.h"

#include "vyrmasffmsindex.h"
#include "vyrmavsscript_version.h"
#include "vyrmavsscriptgenerator.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QtEndian>

#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

using namespace ffmsindextest;

namespace {

// Programs are started from this folder by full path, while ffmpeg and ffprobe are started by bare
// name and so have to be on PATH.
const QString kBin = QStringLiteral(VYRM_BIN_DIR);
// What makeidx reports and writes; 2 since index files are named by a hash.
constexpr int kToolVersion = 2;

using TestArgs::L;

using ToolRun = ProgramRun;

// Passes no folder or time limit of its own. A test that needs relative names or its own bound,
// such as readsOnlyTheNamedFile(), calls runProgram() directly instead.
ToolRun makeidx(const QStringList &args)
{
    return runProgram(kBin + QLatin1String("/makeidx"), args);
}

// The default limit of 30 s lies above the bounds that oddInputsEnd() measures with its own clock,
// so a slow run there fails on the measured time.
ToolRun vyrmavs(const QStringList &args, const QString &workDir = QString(), int timeoutMs = 30000)
{
    return runProgram(kBin + QLatin1String("/vyrmavs"), args, workDir, timeoutMs);
}

// Opening a FIFO for reading blocks until somebody opens it for writing, and no test here does. A
// program that opens one therefore hangs, which the time bounds then show.
bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

// What a name in a folder is, to see that a refused run left it alone.
QByteArray describe(const QString &path)
{
    // lstat, not stat: a symbolic link is described itself, so replacing a link by a file of the
    // same content still changes the result.
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return "missing";
    // Octal mode and inode number, for example "100644 1234 a2VlcCBtZQo=" for a file holding "keep
    // me" and a line feed. The inode is included because a file renamed over the name gets another
    // inode even when its bytes are the same.
    QByteArray text =
        QByteArray::number(uint(info.st_mode), 8) + ' ' + QByteArray::number(qint64(info.st_ino));
    // Content is read from regular files alone; reading a FIFO or a device here could block or go
    // on without end. Base64 keeps binary content printable when a comparison fails.
    if (S_ISREG(info.st_mode))
        text += ' ' + readFile(path).toBase64();
    return text;
}

QStringList entries(const QString &dir)
{
    // System adds FIFOs, device nodes and dangling links, and Hidden adds names with a leading
    // dot, so a leftover temporary file shows up too. QDir sorts by name by default, so two
    // snapshots of an unchanged folder compare equal.
    return QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                               QDir::NoDotAndDotDot);
}

// One 48-byte entry of the stream table that follows the 128-byte header, reduced to the fields
// read here.
struct StreamEntry
{
    qint32 type;
    // True when the entry's 32-bit value at byte 12 is exactly 1; another value counts as not
    // indexed.
    bool indexed;
    // Number of 32-byte records the stream has in the file; fileLayout() expects 0 for a stream
    // that was left out.
    qint64 records;
    // Byte position of the stream's first record, counted from the start of the file.
    qint64 offset;
};

// The index file as the tool's README describes it.
struct IndexFile
{
    // Stays false when the file is too short, has another tag or a table that does not fit. Check
    // it before using the getters or the stream list, which are meaningful after a successful
    // parse alone.
    bool ok = false;
    QByteArray data;
    QList<StreamEntry> streams;

    // The getters do no range check: the caller has to know that the 4 or 8 bytes at this position
    // exist. The position need not be aligned, and the result is the same on a big-endian host.
    qint32 i32(int at) const { return qFromLittleEndian<qint32>(data.constData() + at); }
    qint64 i64(int at) const { return qFromLittleEndian<qint64>(data.constData() + at); }

    // Loads the whole file, then parses the header and the stream table. The records themselves
    // are not looked at, so a file cut off inside them still gives ok; fileLayout() compares the
    // full size for that.
    explicit IndexFile(const QString &path) : data(readFile(path))
    {
        // The size is tested first, so that the stream count at byte 12 can be read without
        // leaving the data. A file that could not be read as an index ends here with ok false.
        if (data.size() < 128 || !data.startsWith("VYIX"))
            return;
        const int n = i32(12);
        // The table has to be complete before an entry is read: with two streams the file needs at
        // least 128 + 2 * 48 = 224 bytes.
        if (n < 0 || data.size() < 128 + 48 * n)
            return;
        for (int s = 0; s < n; ++s) {
            const int at = 128 + 48 * s;
            // Positions inside the entry: type at 4, indexed flag at 12, record count at 24,
            // offset at 32. The order of the values has to match the members of StreamEntry, since
            // this is aggregate initialization.
            streams.append({i32(at + 4), i32(at + 12) == 1, i64(at + 24), i64(at + 32)});
        }
        ok = true;
    }
};

} // namespace

// Qt Test runs initTestCase() first, then the other private slots in their order of declaration; a
// slot with a matching _data function runs once per row of its table. Helpers stay outside the
// slots section, or they would be run as tests. The media made by initTestCase() is shared by the
// tests, so a test that changes a source works on a copy in its own temporary folder.
class TestMakeidx : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void versionQuery_data();
    void versionQuery();
    void frameRateTypeThroughIndexManager_data();
    void frameRateTypeThroughIndexManager();
    void fileLayout_data();
    void fileLayout();
    void progressLines();
    void streamsAddedWhileReading();
    void failures_data();
    void failures();
    void badUsage_data();
    void badUsage();
    void refusedIndexNames_data();
    void refusedIndexNames();
    void readsOnlyTheNamedFile_data();
    void readsOnlyTheNamedFile();

    void indexCommand();
    void indexCommandReportsFailures();
    void commandUsage_data();
    void commandUsage();
    void droppedFileDoesNotStopTheCommand();
    void noAnswerKeepsTheFolder_data();
    void noAnswerKeepsTheFolder();
    void changedSourceIsIndexedAgain_data();
    void changedSourceIsIndexedAgain();
    void emptyingKeepsForeignFiles_data();
    void emptyingKeepsForeignFiles();
    void everySourceItsOwnIndex_data();
    void everySourceItsOwnIndex();
    void unwritableIndexNameSaysWhy_data();
    void unwritableIndexNameSaysWhy();
    void oddInputsEnd_data();
    void oddInputsEnd();

private:
    // Builds a path without looking whether the file exists; tests use it for names that are
    // missing on purpose, such as gone.mp4. Valid from initTestCase() on, which creates the
    // folder.
    QString media(const QString &name) const { return mediaDir->filePath(name); }
    // Packets per stream as ffprobe counts them.
    QList<qint64> probePackets(const QString &file, int streams);

    // Owns the shared folder; the files in it are deleted together with the test object.
    std::unique_ptr<QTemporaryDir> mediaDir;
};

// If a check in here fails, Qt Test skips the test functions, so none of them runs against
// incomplete media.
void TestMakeidx::initTestCase()
{
    mediaDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mediaDir->isValid());
    // Written before the ffmpeg runs start, because the last job reads it as an input.
    QVERIFY(writeFile(media(QStringLiteral("sub.srt")),
                      "1\n00:00:00,000 --> 00:00:00,800\nhello\n\n"
                      "2\n00:00:01,000 --> 00:00:01,500\nworld\n"));
    // The source that exists and can be read but holds no media, for the failure cases.
    QVERIFY(writeFile(media(QStringLiteral("text.txt")), "this is not media\n"));
    const QString v = QStringLiteral("testsrc=size=160x120:rate=25:duration=2");
    const QString a = QStringLiteral("sine=frequency=440:duration=2");
    // Streams by job: cfr.mp4 has video and audio, vfr.mkv video alone, audio.wav no video, and
    // tracks.mkv video, two audio tracks and subtitles as streams 0 to 3, the order of its -map
    // options. In vfr.mkv frame 19 is shown at 19/30 = 0.63 s, frame 20 at 0.70 s and frame 21 at
    // 0.80 s; "-fps_mode vfr" keeps ffmpeg from evening this out with repeated frames.
    const QList<QStringList> jobs = {
        L("-f", "lavfi", "-i", v, "-f", "lavfi", "-i", a, "-c:v", "mpeg4", "-c:a", "aac",
          media(QStringLiteral("cfr.mp4"))),
        // 30 frames per second, then 10: a variable frame rate.
        L("-f", "lavfi", "-i", "testsrc=size=160x120:rate=30:duration=2", "-vf",
          "setpts='if(lt(N,20),N/30,0.7+(N-20)/10)/TB'", "-fps_mode", "vfr", "-c:v", "mpeg4",
          media(QStringLiteral("vfr.mkv"))),
        L("-f", "lavfi", "-i", a, media(QStringLiteral("audio.wav"))),
        L("-f", "lavfi", "-i", v, "-f", "lavfi", "-i", a, "-f", "lavfi", "-i",
          "sine=frequency=880:duration=2", "-i", media(QStringLiteral("sub.srt")), "-map", "0",
          "-map", "1", "-map", "2", "-map", "3", "-c:v", "mpeg4", "-c:a", "aac", "-c:s", "srt",
          media(QStringLiteral("tracks.mkv")))};
    // All at once: they are independent.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QStringList &job : jobs) {
        // A QProcess can be neither copied nor moved, so the vector holds pointers to them.
        runs.push_back(std::make_unique<QProcess>());
        // With -nostdin and -y ffmpeg neither reads the terminal nor stops to ask about an
        // existing file.
        runs.back()->start(QStringLiteral("ffmpeg"), L("-v", "error", "-nostdin", "-y", job));
    }
    // Waiting in turn does not hold up the other processes, and one that is already done passes at
    // once. The limit of 60 s counts for one wait, not for the whole set. A program that could not
    // be started fails here as well.
    for (const auto &ffmpeg : runs)
        QVERIFY2(ffmpeg->waitForFinished(60000) && ffmpeg->exitCode() == 0,
                 ffmpeg->readAllStandardError().constData());
}

// Counts packets with ffprobe, independently of makeidx: it prints one line per packet, beginning
// with the stream number. The result has exactly the requested number of entries, 0 for a stream
// without packets, so a caller may index it by stream.
QList<qint64> TestMakeidx::probePackets(const QString &file, int streams)
{
    QList<qint64> counts;
    for (int s = 0; s < streams; ++s)
        counts.append(0);
    const ToolRun probe =
        runProgram(QStringLiteral("ffprobe"), L("-v", "error", "-show_entries",
                                                "packet=stream_index", "-of", "csv=p=0", file));
    for (const QByteArray &line : probe.out.split('\n')) {
        bool ok = false;
        // A packet with side data gets a trailing field.
        const int s = line.split(',').first().trimmed().toInt(&ok);
        // The piece after the last line feed is empty and fails the conversion, and a stream
        // number beyond the requested ones is ignored rather than written past the list.
        if (ok && s >= 0 && s < streams)
            ++counts[s];
    }
    return counts;
}

// The index manager's question keeps its answer, the index format; people
// and packagers asking --version get the release, never taken for a format.
void TestMakeidx::versionQuery_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("answer");
    // The option is spelled "--verion", without the s. It is a different option from the one in
    // the next row, so correcting the spelling would ask the other question.
    QTest::newRow("--verion") << "--verion"
                              << "version:" + QByteArray::number(kToolVersion) + '\n';
    // The version macro is a string literal, joined with its neighbours by the compiler; the
    // answer thus follows the release these tests were built for.
    QTest::newRow("--version") << "--version"
                               << QByteArray("makeidx " VYRMAVSSCRIPT_VERSION_STRING "\n");
}

void TestMakeidx::versionQuery()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, answer);
    // The output is compared whole, line feed included, and nothing may appear on the error
    // stream.
    const ToolRun r = makeidx(L(option));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, answer);
    QCOMPARE(r.err, QByteArray());
}

void TestMakeidx::frameRateTypeThroughIndexManager_data()
{
    QTest::addColumn<QString>("file");
    // The expected answer of framRateType(): 0 constant, 1 variable, 2 no video stream.
    QTest::addColumn<int>("type");
    QTest::newRow("constant frame rate") << "cfr.mp4" << 0;
    QTest::newRow("variable frame rate") << "vfr.mkv" << 1;
    QTest::newRow("no video") << "audio.wav" << 2;
}

// Goes through the manager instead of starting the tool: set the folder, ask for the tool's
// version, start, wait for the signal, then query the finished index. The index folder is new for
// each row, so the first start() cannot find an index.
void TestMakeidx::frameRateTypeThroughIndexManager()
{
    QFETCH(QString, file);
    QFETCH(int, type);
    QTemporaryDir idx;
    VyrmASFfmSIndex index;
    index.setIndexFileDir(idx.path());
    QCOMPARE(index.toolVersion(), kToolVersion);
    const QString source = media(file);
    // Created before start(), so the signal cannot be missed however soon the run ends.
    QSignalSpy finished(&index, &VyrmASFfmSIndex::processFinished);
    // 1 means the file was taken for a run; 3, expected from the second call at the end, means a
    // valid index is already there.
    QCOMPARE(index.start(source), 1);
    QVERIFY(finished.wait(20000));
    QCOMPARE(index.indexFileState(source), 3);
    QCOMPARE(index.framRateType(source), type);
    QCOMPARE(index.IndexHeaderInfo(source, VyrmASFfmSIndex::HeaderIndexVersion), kToolVersion);
    // A second request finds the valid index.
    QCOMPARE(index.start(source), 3);
}

void TestMakeidx::fileLayout_data()
{
    // The length of the "indexed" list is also the number of streams the index must list: a stream
    // that is left out keeps its table entry.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    // Which streams get records, in stream order.
    QTest::addColumn<QList<bool>>("indexed");
    QTest::newRow("video and audio") << "cfr.mp4" << QStringList() << QList<bool>{true, true};
    QTest::newRow("-t 0 leaves audio out") << "cfr.mp4" << L("-t", "0") << QList<bool>{true, false};
    // The number is a stream number, not the position among the audio tracks: in tracks.mkv
    // streams 1 and 2 are audio. The video stream is indexed in spite of the selection.
    QTest::newRow("-t 2 takes the second audio track")
        << "tracks.mkv" << L("-t", "2") << QList<bool>{true, false, true, false};
    QTest::newRow("default leaves subtitles out")
        << "tracks.mkv" << L("-t", "-1", "-s", "3") << QList<bool>{true, true, true, false};
    QTest::newRow("-x takes subtitles too")
        << "tracks.mkv" << L("-x") << QList<bool>{true, true, true, true};
}

// Walks the stream table and works out where each stream's records have to begin: right after the
// table, one stream after the other without gaps. With two streams the first starts at 224; if it
// has 50 records, the second starts at 224 + 50 * 32 = 1824.
void TestMakeidx::fileLayout()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(QList<bool>, indexed);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("1.ffindex"));
    const ToolRun r = makeidx(L(options, media(file), path));
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    const IndexFile index(path);
    QVERIFY(index.ok);
    QCOMPARE(index.i32(4), kToolVersion);
    // The value at byte 8 equals the position at which the stream table starts.
    QCOMPARE(index.i32(8), 128);
    // Has to come before the loop, which reads both lists by the same number.
    QCOMPARE(index.streams.size(), indexed.size());
    QCOMPARE(index.i64(16), QFileInfo(media(file)).size());
    // The expected counts come from ffprobe, so a packet that makeidx drops or counts twice shows
    // up as a difference.
    const QList<qint64> probed = probePackets(media(file), indexed.size());
    qint64 total = 0;
    qint64 offset = 128 + 48 * index.streams.size();
    for (int s = 0; s < indexed.size(); ++s) {
        const StreamEntry &e = index.streams.at(s);
        QCOMPARE(e.indexed, indexed.at(s));
        // A stream that was left out has 0 records, so the offset does not advance and the next
        // stream begins at the same position.
        QCOMPARE(e.records, indexed.at(s) ? probed.at(s) : 0);
        QCOMPARE(e.offset, offset);
        offset += 32 * e.records;
        total += e.records;
    }
    // The header carries the sum of the record counts at byte 40.
    QCOMPARE(index.i64(40), total);
    // After the last stream the running offset is the end of the file: missing records and extra
    // bytes both fail here.
    QCOMPARE(qint64(index.data.size()), offset);
    // The first video packet is a key frame.
    QVERIFY(index.streams.first().records > 0);
    // The flags are the last 4 bytes of the 32-byte record, at byte 28, and bit 0 marks a key
    // frame. The check before this one makes sure that there is a record to read.
    QCOMPARE(index.i32(int(index.streams.first().offset) + 28) & 1, 1);
    // Nothing but the index is left beside it.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList(QStringLiteral("1.ffindex")));
}

// Checks the form of every output line and that the last one is 100; that the numbers rise in
// between is not demanded.
void TestMakeidx::progressLines()
{
    QTemporaryDir out;
    const ToolRun r =
        makeidx(L(media(QStringLiteral("cfr.mp4")), out.filePath(QStringLiteral("1.ffindex"))));
    QCOMPARE(r.exitCode, 0);
    // Trimmed first, because the final line feed would otherwise leave an empty piece that does
    // not match the pattern.
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    QVERIFY(!lines.isEmpty());
    const QRegularExpression form(QStringLiteral("^progress:[0-9]{1,3}$"));
    for (const QByteArray &line : lines)
        QVERIFY2(form.match(QString::fromLatin1(line)).hasMatch(), line.constData());
    QCOMPARE(lines.last(), QByteArray("progress:100"));
}

// An MPEG-TS whose demuxer adds a stream after the layout was read (found by
// fuzzing): the tables are made for the streams known then, and the late
// stream is not indexed, instead of being read past the tables' end.
void TestMakeidx::streamsAddedWhileReading()
{
    // The sample is stored as Base64 text and decoded into the temporary folder before the run.
    QFile encoded(QStringLiteral(VYRM_TEST_DATA "/makeidx/late-streams.ts.b64"));
    QVERIFY(encoded.open(QIODevice::ReadOnly));
    QTemporaryDir out;
    QFile source(out.filePath(QStringLiteral("late.ts")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write(QByteArray::fromBase64(encoded.readAll()));
    // Closed before the tool starts, so that buffered bytes are in the file when the tool reads
    // it.
    source.close();
    const QString index = out.filePath(QStringLiteral("late.ffindex"));
    const ToolRun r = makeidx(L("-t", "-1", "-s", "2", source.fileName(), index));
    // Checked before the exit code, so that a memory report of a sanitizer build is printed as the
    // reason for the failure.
    QVERIFY2(!r.err.contains("Sanitizer"), r.err.constData());
    QCOMPARE(r.exitCode, 0);
    QFile written(index);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray data = written.readAll();
    QVERIFY(data.size() >= 128);
    const quint32 streams = qFromLittleEndian<quint32>(data.constData() + 12);
    QVERIFY(streams >= 1);
    // The table must fit for the number of streams the header claims. The product is computed in
    // 64 bits, as a large wrong count could overflow 32 bits and pass.
    QVERIFY(data.size() >= 128 + qint64(streams) * 48);
}

void TestMakeidx::failures_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("indexName");
    // The text the message must contain. It differs from the source name where control characters
    // are escaped, and names the index file where that is the cause.
    QTest::addColumn<QString>("named");
    QTest::newRow("missing source") << "missing.mp4"
                                    << "1.ffindex"
                                    << "missing.mp4";
    QTest::newRow("not media") << "text.txt"
                               << "1.ffindex"
                               << "text.txt";
    // Names the shared media folder itself: a path that exists and can be opened but is no file.
    QTest::newRow("directory as source") << "."
                                         << "1.ffindex"
                                         << ".";
    QTest::newRow("index directory missing") << "cfr.mp4"
                                             << "no/1.ffindex"
                                             << "no/1.ffindex";
    // A name's control characters are shown escaped: the message stays one
    // line and sends no terminal code.
    QTest::newRow("line feed in the source") << "new\nline.mp4"
                                             << "1.ffindex"
                                             << "new\\nline.mp4";
    // The source name holds the single byte 0x1b, while the expected text spells it out as the six
    // characters of the escape.
    QTest::newRow("terminal code in the source") << "red\x1b[31m.mp4"
                                                 << "1.ffindex"
                                                 << "red\\u001b[31m.mp4";
    // U+0100 is the bytes C4 80 in UTF-8. Escaping byte by byte could take the 80 for a control
    // character; the letters have to come through unchanged.
    QTest::newRow("letters of UTF-8 kept") << "\u0100\u00e9.mp4"
                                           << "1.ffindex"
                                           << "\u0100\u00e9.mp4";
}

void TestMakeidx::failures()
{
    QFETCH(QString, source);
    QFETCH(QString, indexName);
    QFETCH(QString, named);
    QTemporaryDir out;
    const QString path = out.filePath(indexName);
    const ToolRun r = makeidx(L(media(source), path));
    // Exit code 1 stands for a run that failed; a wrong command line gives 2, see badUsage().
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.startsWith("makeidx: "));
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(!r.err.contains('\x1b'));
    QVERIFY2(r.err.contains(named.toUtf8()), r.err.constData());
    QVERIFY(!QFile::exists(path));
    // Hidden names are listed too, so a partly written temporary file would be found and not just
    // a finished index.
    QVERIFY(QDir(out.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                .isEmpty());
}

void TestMakeidx::badUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("source only") << L("a.mp4");
    QTest::newRow("three paths") << L("a", "b", "c");
    QTest::newRow("-s out of range") << L("-s", "4", "a", "b");
    QTest::newRow("-t not a number") << L("-t", "all", "a", "b");
    QTest::newRow("unknown option") << L("-q", "a", "b");
    QTest::newRow("unknown option with a line feed") << L("-q\nr", "a", "b");
}

// Bad arguments are told apart from bad media by exit code 2. The message is a single line even
// when the unknown option itself contains a line feed.
void TestMakeidx::badUsage()
{
    QFETCH(QStringList, args);
    const ToolRun r = makeidx(args);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(!r.err.contains('\x1b'));
    QVERIFY(r.out.isEmpty());
}

void TestMakeidx::refusedIndexNames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("the source itself") << "source";
    // The two paths differ but lead to one inode, so comparing path names would not reveal that
    // the index would replace the source.
    QTest::newRow("a hard link to the source") << "hardlink";
    QTest::newRow("a link to another file") << "link";
    QTest::newRow("a read-only file") << "readonly";
    QTest::newRow("a device node") << "device";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a FIFO") << "fifo";
}

// The result is renamed over the index name only when that name is free or
// an ordinary writable file other than the source.
void TestMakeidx::refusedIndexNames()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // A copy, because in the first two cases the source is itself the file at risk, and the shared
    // media has to stay intact for the other tests.
    const QString source = dir.filePath(QStringLiteral("clip.mp4"));
    QVERIFY(QFile::copy(media(QStringLiteral("cfr.mp4")), source));
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    QVERIFY(writeFile(other, "keep me\n"));
    QString index = dir.filePath(QStringLiteral("1.ffindex"));
    // Puts the obstacle at the index name, or points the index name at it. The last branch takes
    // whatever is left, which is the FIFO row; a new kind needs its own branch before it.
    if (kind == QLatin1String("source"))
        index = source;
    else if (kind == QLatin1String("hardlink"))
        QCOMPARE(
            ::link(QFile::encodeName(source).constData(), QFile::encodeName(index).constData()), 0);
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(other, index));
    else if (kind == QLatin1String("readonly"))
        QVERIFY(writeFile(index, "read-only\n") && QFile::setPermissions(index, QFile::ReadOwner));
    else if (kind == QLatin1String("device")) {
        // As root a regression would rename over the machine's own /dev/null,
        // so root gets a private node with the same device numbers.
        if (::geteuid() == 0)
            QCOMPARE(::mknod(QFile::encodeName(index).constData(), S_IFCHR | 0666, makedev(1, 3)),
                     0);
        else
            index = QStringLiteral("/dev/null");
    } else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(index));
    else
        QVERIFY(makeFifo(index));
    // Snapshots are taken after the obstacle is in place and right before the run, so the
    // comparisons below show the tool's own changes alone.
    const QStringList before = entries(dir.path());
    const QByteArray was = describe(index);
    const QByteArray sourceWas = describe(source);
    const QByteArray otherWas = describe(other);
    const ToolRun r = makeidx(L(source, index));
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.count('\n'), 1);
    // The wording ties the failure to the index name; a refusal for another reason, such as a
    // source that cannot be read, would not pass.
    QVERIFY2(r.err.contains("index name"), r.err.constData());
    QCOMPARE(describe(index), was);
    QCOMPARE(describe(source), sourceWas);
    QCOMPARE(describe(other), otherWas);
    // The same list of names as before: no temporary file was left beside the refused name.
    QCOMPARE(entries(dir.path()), before);
}

void TestMakeidx::readsOnlyTheNamedFile_data()
{
    QTest::addColumn<QString>("name");
    // Either the literal text of the file, or one of the markers "png" and "mp4", which make the
    // test copy a real picture or video under the given name.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("exitCode");
    // Without an end tag a playlist counts as live, and a player would keep asking for more
    // segments. The segment it names does exist in the test folder, so following the list would
    // find media.
    const QByteArray live = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nseg.ts\n";
    QTest::newRow("live HLS playlist") << "live.m3u8" << live << 1;
    QTest::newRow("live HLS playlist named .txt") << "live.txt" << live << 1;
    QTest::newRow("HLS playlist with an end") << "vod.m3u8" << live + "#EXT-X-ENDLIST\n" << 1;
    QTest::newRow("concat list naming a FIFO")
        << "list.ffconcat" << QByteArray("ffconcat version 1.0\nfile 'fifo'\n") << 1;
    // The file named in the list is valid media in the same folder. Exit code 1 shows that the
    // list was not followed; a reader that follows it would succeed.
    QTest::newRow("concat list naming media")
        << "list.txt" << QByteArray("ffconcat version 1.0\nfile 'cfr.mp4'\n") << 1;
    QTest::newRow("frame pattern name is one file") << "img%d.png" << QByteArray("png") << 0;
    QTest::newRow("protocol-like name is a file") << "concat:cfr.mp4" << QByteArray("mp4") << 0;
    QTest::newRow("name beginning with a dash") << "-x" << QByteArray("mp4") << 0;
}

// Whatever the name or the content, the tool reads the named file and
// nothing else, and every run ends.
void TestMakeidx::readsOnlyTheNamedFile()
{
    // The folder is filled with everything a wrong reading could pick up: a FIFO that blocks, a
    // video, a segment and a numbered picture. The source under test is added last.
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    QVERIFY(makeFifo(dir.filePath(QStringLiteral("fifo"))));
    QVERIFY(QFile::copy(media(QStringLiteral("cfr.mp4")), dir.filePath(QStringLiteral("cfr.mp4"))));
    QVERIFY(QFile::copy(media(QStringLiteral("cfr.mp4")), dir.filePath(QStringLiteral("seg.ts"))));
    // img1.png is another picture: a pattern reader would take it.
    const ToolRun png =
        runProgram(QStringLiteral("ffmpeg"),
                   L("-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc=size=32x24",
                     "-frames:v", "1", dir.filePath(QStringLiteral("img1.png"))));
    QCOMPARE(png.exitCode, 0);
    const QString source = dir.filePath(name);
    // The four extra bytes make the source larger than img1.png, so the size in the index header
    // tells which of the two pictures was read.
    if (content == "png")
        QVERIFY(writeFile(source, readFile(dir.filePath(QStringLiteral("img1.png"))) + "tail"));
    else if (content == "mp4")
        QVERIFY(QFile::copy(media(QStringLiteral("cfr.mp4")), source));
    else
        QVERIFY(writeFile(source, content));
    const QString index = dir.filePath(QStringLiteral("out.ffindex"));
    QElapsedTimer clock;
    clock.start();
    // Relative names, as the index manager passes them, from the folder.
    const ToolRun r = runProgram(kBin + QLatin1String("/makeidx"),
                                 L("--", name, QStringLiteral("out.ffindex")), dir.path(), 15000);
    // The limit given to the run is 15 s and the bound here 10 s, so a run that had to be stopped
    // fails at this line, with a message that names the cause.
    QVERIFY2(clock.elapsed() < 10000, "the run did not end");
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode == 0) {
        const IndexFile file(index);
        QVERIFY(file.ok);
        // The source size in the header is the named file's.
        QCOMPARE(file.i64(16), QFileInfo(source).size());
    } else {
        QCOMPARE(r.err.count('\n'), 1);
        // A failed run must not leave an index under the requested name.
        QVERIFY(!QFile::exists(index));
    }
}

void TestMakeidx::indexCommand()
{
    QTemporaryDir idx;
    const QStringList files = {media(QStringLiteral("cfr.mp4")), media(QStringLiteral("vfr.mkv"))};
    // L() joins nested lists into one flat argument list, so both files follow the command name.
    const ToolRun r = vyrmavs(L("index", files, "--dir", idx.path(), "--parallel", "1"));
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());

    const ToolRun state = vyrmavs(L("state", files, "--dir", idx.path()));
    QCOMPARE(state.exitCode, 0);
    // One line per file, in the order of the arguments: the state, a space and the path of the
    // index file. The path is worked out with the library's own naming function, so command and
    // library have to agree on the name.
    QByteArray expected;
    for (const QString &file : files)
        expected += "3 " +
                    QFile::encodeName(VyrmAVSScriptGenerator::makeCacheFile(
                        idx.path() + QLatin1Char('/'), file)) +
                    '\n';
    QCOMPARE(state.out, expected);
}

// The exit code is 1 if one file fails, yet the good file in the same run is still indexed, as the
// state query afterwards shows.
void TestMakeidx::indexCommandReportsFailures()
{
    QTemporaryDir idx;
    const QString good = media(QStringLiteral("cfr.mp4"));
    const QString bad = media(QStringLiteral("text.txt"));
    const QString gone = media(QStringLiteral("gone.mp4"));
    const ToolRun r =
        vyrmavs(L("index", good, bad, gone, "--dir", idx.path(), "--priority", "high"));
    QCOMPARE(r.exitCode, 1);
    const QList<QByteArray> lines = r.err.trimmed().split('\n');
    // One line for each failed file in argument order, first text.txt and then gone.mp4; the good
    // file adds none.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).contains(QFile::encodeName(bad)));
    QVERIFY(lines.at(1).contains(QFile::encodeName(gone)));
    const ToolRun state = vyrmavs(L("state", good, bad, "--dir", idx.path()));
    QVERIFY(state.out.startsWith("3 "));
    // The leading line feed ties the 5 to the start of the second line, the one for text.txt.
    QVERIFY(state.out.contains("\n5 "));
}

void TestMakeidx::commandUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("index help") << L("index", "--help") << 0;
    QTest::newRow("state help") << L("state", "--help") << 0;
    QTest::newRow("index without files") << L("index", "--dir", ".") << 2;
    QTest::newRow("index without dir") << L("index", "a.mp4") << 2;
    // A missing index folder counts as a usage error, with exit code 2, not as a failed file.
    QTest::newRow("index dir missing") << L("index", "a.mp4", "--dir", "/nonexistent/x") << 2;
    QTest::newRow("bad priority") << L("index", "a.mp4", "--dir", ".", "--priority", "urgent") << 2;
    QTest::newRow("bad parallel") << L("index", "a.mp4", "--dir", ".", "--parallel", "many") << 2;
    QTest::newRow("state without dir") << L("state", "a.mp4") << 2;
    // This is the default priority. oddInputsEnd() gives the same 0 together with "--priority
    // high" and expects exit code 0 or 1 there, so the refusal must not cover that combination.
    QTest::newRow("parallel 0 would start nothing")
        << L("index", "a.mp4", "--dir", ".", "--parallel", "0") << 2;
    QTest::newRow("bad timeout") << L("index", "a.mp4", "--dir", ".", "--timeout", "-1") << 2;
    QTest::newRow("state unknown option") << L("state", "a.mp4", "--dri", ".") << 2;
}

void TestMakeidx::commandUsage()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const ToolRun r = vyrmavs(args);
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode == 0) {
        // The first argument is the command name, so the help of "index" has to show an example
        // that starts with "  vyrmavs index ".
        QVERIFY(r.out.contains(QByteArray("\nexample:\n  vyrmavs " + args.first().toUtf8() + ' ')));
    } else {
        // Errors begin with the program and the command, for example "vyrmavs state: ".
        QVERIFY(r.err.startsWith(QByteArray("vyrmavs " + args.first().toUtf8() + ": ")));
        QCOMPARE(r.err.count('\n'), 1); // one line naming what is wrong
        QVERIFY(r.out.isEmpty());
    }
}

// One run at a time and a file that is gone: the files after it still run
// and the command ends.
void TestMakeidx::droppedFileDoesNotStopTheCommand()
{
    QTemporaryDir idx;
    const QString a = media(QStringLiteral("cfr.mp4"));
    const QString b = media(QStringLiteral("vfr.mkv"));
    const QString gone = media(QStringLiteral("gone.mp4"));
    // With one run at a time, an entry that was not taken off the queue would hold up the rest;
    // the limit of 20 s then ends the command and the checks below fail.
    const ToolRun r =
        vyrmavs(L("index", a, b, gone, "--dir", idx.path(), "--parallel", "1"), QString(), 20000);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.trimmed().split('\n').size(), 1);
    QVERIFY(r.err.contains(QByteArray(QFile::encodeName(gone) + ": no such file")));
    const ToolRun state = vyrmavs(L("state", a, b, "--dir", idx.path()));
    QCOMPARE(state.exitCode, 0);
    QCOMPARE(state.out.count("3 "), 2);
}

void TestMakeidx::noAnswerKeepsTheFolder_data()
{
    // The body of a shell script that takes the place of makeidx for this row.
    QTest::addColumn<QByteArray>("tool");
    QTest::addColumn<QString>("command");
    QTest::newRow("tool fails, state") << QByteArray("exit 1") << "state";
    QTest::newRow("tool fails, index") << QByteArray("exit 1") << "index";
    QTest::newRow("tool prints nothing") << QByteArray("exit 0") << "state";
    // An answer of the right form but with version 0 has to be handled like no answer, not as a
    // different version.
    QTest::newRow("tool says version 0") << QByteArray("echo version:0") << "state";
    // Slower than the three waits of 3 s: the one long case here.
    QTest::newRow("tool answers after 10 s")
        << QByteArray("exec sleep 10; echo version:2") << "state";
}

// A tool that does not answer leaves the folder as it is (no answer is not
// another version), and both commands say so.
void TestMakeidx::noAnswerKeepsTheFolder()
{
    // Builds a small bundle with a copy of vyrmavs and a script named makeidx in one bin folder
    // and the real libraries linked beside it. An index folder with a valid index is then given to
    // that copy, and must come out unchanged.
    QFETCH(QByteArray, tool);
    QFETCH(QString, command);
    QTemporaryDir bundle;
    const QString bin = bundle.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QFile::link(kBin + QLatin1String("/../lib"), bundle.filePath(QStringLiteral("lib"))));
    QVERIFY(QFile::copy(kBin + QLatin1String("/vyrmavs"), bin + QLatin1String("/vyrmavs")));
    const QString toolPath = bin + QLatin1String("/makeidx");
    QVERIFY(writeFile(toolPath, "#!/bin/sh\n" + tool + '\n'));
    // The script is started as a program, which needs the execute permission as well as the
    // "#!/bin/sh" line.
    QVERIFY(
        QFile::setPermissions(toolPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QTemporaryDir idx;
    const QString source = media(QStringLiteral("cfr.mp4"));
    // Made by running the real tool directly, without the library, so the folder has an index but
    // no version file; that one is written by hand below, which makes the two entries.
    QCOMPARE(makeidx(L(source, VyrmAVSScriptGenerator::makeCacheFile(idx.path() + QLatin1Char('/'),
                                                                     source)))
                 .exitCode,
             0);
    const QString versionFile = idx.filePath(QStringLiteral("indexversion.dat"));
    const QByteArray version = "current_idx_version=" + QByteArray::number(kToolVersion) + '\n';
    QVERIFY(writeFile(versionFile, version));
    const QStringList before = entries(idx.path());
    QCOMPARE(before.size(), 2);

    QElapsedTimer clock;
    clock.start();
    const ToolRun r =
        runProgram(bin + QLatin1String("/vyrmavs"), L(command, source, "--dir", idx.path()));
    // Three waits of 3 s make 9 s, so the slowest row fits well inside this bound, while a query
    // that waits without limit does not.
    QVERIFY2(clock.elapsed() < 20000, "the version query did not end");
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("did not report its version"), r.err.constData());
    QCOMPARE(r.err.count('\n'), 1);
    if (command == QLatin1String("state"))
        QVERIFY(r.out.startsWith("5 "));
    // Names and version file are compared separately: the first shows that the index was not
    // removed, the second that the folder was not marked with another version.
    QCOMPARE(entries(idx.path()), before);
    QCOMPARE(readFile(versionFile), version);
    // The bundle's own tool then finds the index as it was.
    const ToolRun state = vyrmavs(L("state", source, "--dir", idx.path()));
    QVERIFY2(state.out.startsWith("3 "), state.out.constData());
}

void TestMakeidx::changedSourceIsIndexedAgain_data()
{
    QTest::addColumn<QString>("change");
    // Whether the change makes the index invalid. It sets both the expected state, 5 or 3, and
    // whether a new index file must appear.
    QTest::addColumn<bool>("stale");
    QTest::newRow("replaced by another video") << "replaced" << true;
    QTest::newRow("same size, another time") << "touched" << true;
    QTest::newRow("index file cut off") << "cut" << true;
    QTest::newRow("unchanged") << "none" << false;
}

// An index made before the source changed is not its index, nor is a cut-off
// one: state says so and index runs the tool again.
void TestMakeidx::changedSourceIsIndexedAgain()
{
    // Index once, change one thing, then ask for the state before indexing again. The row without
    // a change guards the other direction: a valid index must not be made anew.
    QFETCH(QString, change);
    QFETCH(bool, stale);
    QTemporaryDir dir;
    const QString idx = dir.filePath(QStringLiteral("idx"));
    QVERIFY(QDir().mkpath(idx));
    const QString source = dir.filePath(QStringLiteral("clip.mp4"));
    QVERIFY(QFile::copy(media(QStringLiteral("cfr.mp4")), source));
    QCOMPARE(vyrmavs(L("index", source, "--dir", idx)).exitCode, 0);
    const QString indexFile = VyrmAVSScriptGenerator::makeCacheFile(idx + QLatin1Char('/'), source);
    // Mode, inode and content of the first index; a new index renamed over it differs in the inode
    // at least.
    const QByteArray first = describe(indexFile);
    if (change == QLatin1String("replaced")) {
        const QString other = dir.filePath(QStringLiteral("other.mp4"));
        QVERIFY(QFile::copy(media(QStringLiteral("vfr.mkv")), other));
        QCOMPARE(
            ::rename(QFile::encodeName(other).constData(), QFile::encodeName(source).constData()),
            0);
    } else if (change == QLatin1String("touched")) {
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The time goes back, not forward, so a test for "source newer than index" would miss it.
        // 100 s is well above the resolution of the header, which keeps whole seconds.
        QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(-100),
                                 QFileDevice::FileModificationTime));
    } else if (change == QLatin1String("cut")) {
        // 20 bytes are less than one 32-byte record, so the header and the stream table stay
        // intact and still match the source. The cut can be noticed from the length of the file
        // alone.
        QVERIFY(QFile::resize(indexFile, QFileInfo(indexFile).size() - 20));
    }
    const ToolRun state = vyrmavs(L("state", source, "--dir", idx));
    QCOMPARE(state.out, QByteArray(stale ? "5 " : "3 ") + QFile::encodeName(indexFile) + '\n');
    QCOMPARE(vyrmavs(L("index", source, "--dir", idx)).exitCode, 0);
    QCOMPARE(describe(indexFile) != first, stale);
    QVERIFY(vyrmavs(L("state", source, "--dir", idx)).out.startsWith("3 "));
    const IndexFile index(indexFile);
    QVERIFY(index.ok);
    // The header must describe the source as it is now: its size at byte 16 and its modification
    // time in seconds at byte 24.
    QCOMPARE(index.i64(16), QFileInfo(source).size());
    QCOMPARE(index.i64(24), QFileInfo(source).lastModified().toSecsSinceEpoch());
}

void TestMakeidx::emptyingKeepsForeignFiles_data()
{
    QTest::addColumn<QByteArray>("versionFile"); // empty: none
    // Whether the library's own index files must be gone afterwards; the foreign ones stay in each
    // row.
    QTest::addColumn<bool>("emptied");
    QTest::newRow("first use") << QByteArray() << true;
    QTest::newRow("a folder of the older names (version 1)")
        << QByteArray("current_idx_version=1\n") << true;
    QTest::newRow("a folder of this version")
        << "current_idx_version=" + QByteArray::number(kToolVersion) + '\n'
        << false;
}

// Emptying a folder (its first use, or another version) takes the library's
// own index files, under the names of now and of the older digit rule, and
// leaves everything else: another program's index beside its media stays.
void TestMakeidx::emptyingKeepsForeignFiles()
{
    QFETCH(QByteArray, versionFile);
    QFETCH(bool, emptied);
    QTemporaryDir idx;
    // One name for each of the two rules: a short one of hexadecimal digits and one of 64 such
    // characters, the length of a hash.
    const QStringList own = {QStringLiteral("51ed4.ffindex"),
                             QString(64, QLatin1Char('c')) + QLatin1String(".ffindex")};
    // The names end in .ffindex too, or belong to media, but contain letters that are no
    // hexadecimal digits. The suffix alone must not decide what is deleted.
    const QStringList foreign = {QStringLiteral("movie.mkv.ffindex"), QStringLiteral("movie.mkv"),
                                 QStringLiteral("notes.ffindex")};
    for (const QString &name : own + foreign)
        QVERIFY(writeFile(idx.filePath(name), "x"));
    if (!versionFile.isEmpty())
        QVERIFY(writeFile(idx.filePath(QStringLiteral("indexversion.dat")), versionFile));
    // The state command is enough to empty the folder; no indexing run is needed for it.
    const ToolRun r = vyrmavs(L("state", media(QStringLiteral("cfr.mp4")), "--dir", idx.path()));
    QCOMPARE(r.exitCode, 0);
    for (const QString &name : own)
        QCOMPARE(QFile::exists(idx.filePath(name)), !emptied);
    for (const QString &name : foreign)
        QCOMPARE(readFile(idx.filePath(name)), QByteArray("x"));
    // Holds for each row: the current version is recorded after a first use, after an older
    // version, and unchanged when it was already there.
    QCOMPARE(readFile(idx.filePath(QStringLiteral("indexversion.dat"))),
             "current_idx_version=" + QByteArray::number(kToolVersion) + '\n');
}

void TestMakeidx::everySourceItsOwnIndex_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second"); // empty: one source alone
    // Names whose non-zero low nibbles read the same: e (0x65) gives 5, 1 (0x31) gives 1, while p
    // (0x70) and 0 (0x30) give none, so ep01 and ep10 both come to 5, 1. In the row below, a
    // (0x61) and q (0x71) both give 1.
    QTest::newRow("ep01 and ep10") << "ep01.mp4"
                                   << "ep10.mp4";
    QTest::newRow("IMG_0012 and IMG_0120") << "IMG_0012.MOV"
                                           << "IMG_0120.MOV";
    QTest::newRow("a and q") << "a"
                             << "q";
    QTest::newRow("a path of 289 characters") << "289" << QString();
}

// Sources that shared an index name under the digit rule, and a path whose
// digits made a name over the file-name limit: each is indexed under a name
// of its own, whose header is its own source's.
void TestMakeidx::everySourceItsOwnIndex()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QTemporaryDir dir;
    const QString idx = dir.filePath(QStringLiteral("idx"));
    QVERIFY(QDir().mkpath(idx));
    QStringList sources;
    if (first == QLatin1String("289")) {
        // What is left for the file name after the folder and one slash. With a folder path of 60
        // characters that is 228: 224 times x and ".mp4". The check needs a folder path of 39 to
        // 279 characters, which keeps the name itself under the limit of 255.
        const int room = 289 - int(dir.path().size()) - 1;
        QVERIFY(room > 8 && room < 250);
        sources << dir.filePath(QString(room - 4, QLatin1Char('x')) + QLatin1String(".mp4"));
        QCOMPARE(sources.first().size(), 289);
    } else {
        sources << dir.filePath(first) << dir.filePath(second);
    }
    // Different media for the two sources, so their sizes differ and a header that belongs to the
    // other source is noticed.
    const QStringList content = {media(QStringLiteral("cfr.mp4")),
                                 media(QStringLiteral("vfr.mkv"))};
    for (int i = 0; i < sources.size(); ++i)
        QVERIFY(QFile::copy(content.at(i), sources.at(i)));
    const ToolRun r = vyrmavs(L("index", sources, "--dir", idx));
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const ToolRun state = vyrmavs(L("state", sources, "--dir", idx));
    const QList<QByteArray> lines = state.out.trimmed().split('\n');
    QCOMPARE(lines.size(), sources.size());
    // A set, so two sources with the same index name would leave it smaller than the list of
    // sources.
    QSet<QString> names;
    for (int i = 0; i < sources.size(); ++i) {
        const QString indexFile =
            VyrmAVSScriptGenerator::makeCacheFile(idx + QLatin1Char('/'), sources.at(i));
        QCOMPARE(lines.at(i), "3 " + QFile::encodeName(indexFile));
        QVERIFY(QFileInfo(indexFile).fileName().size() <= 255);
        const IndexFile index(indexFile);
        QVERIFY(index.ok);
        QCOMPARE(index.i64(16), QFileInfo(sources.at(i)).size());
        names.insert(indexFile);
    }
    QCOMPARE(names.size(), sources.size());
    QCOMPARE(entries(idx).size(), sources.size() + 1); // and the version file
}

void TestMakeidx::unwritableIndexNameSaysWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("why");
    QTest::newRow("name held by a folder") << "folder" << QByteArray("taken by a folder");
    QTest::newRow("name held by a link") << "link" << QByteArray("a link");
    QTest::newRow("index path too long") << "long" << QByteArray("longer than the system allows");
}

// Where an index file still cannot be made, the command says why, and what
// holds the name is left alone.
void TestMakeidx::unwritableIndexNameSaysWhy()
{
    // The obstacle is set up at the exact name the library will choose, so it has to be made after
    // the name is computed.
    QFETCH(QString, kind);
    QFETCH(QByteArray, why);
    QTemporaryDir dir;
    QString idx = dir.filePath(QStringLiteral("idx"));
    // Adds folders of at most 200 characters until the path has 4030 or 4031: from 3900 one step
    // adds a slash and 130 characters. "/indexversion.dat" still fits below 4096, but a slash, 64
    // hash characters and ".ffindex" pass it.
    if (kind == QLatin1String("long")) {
        // A folder that exists, whose index files' paths pass PATH_MAX.
        while (idx.size() < 4030)
            idx += QLatin1Char('/') + QString(qMin(200, 4030 - int(idx.size())), QLatin1Char('d'));
    }
    QVERIFY(QDir().mkpath(idx));
    const QString source = media(QStringLiteral("cfr.mp4"));
    const QString indexFile = VyrmAVSScriptGenerator::makeCacheFile(idx + QLatin1Char('/'), source);
    // The target of the link in the "link" row. Its content is compared at the end, as writing
    // through the link would change it while the link itself stays the same.
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(writeFile(outside, "precious\n"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(indexFile));
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(outside, indexFile));
    // A folder of this version: a first use would take a link of an own name.
    QVERIFY(writeFile(idx + QLatin1String("/indexversion.dat"),
                      "current_idx_version=" + QByteArray::number(kToolVersion) + '\n'));
    // For the path that is too long this gives "missing", before and after the run alike, so the
    // comparison below works for that row too.
    const QByteArray held = describe(indexFile);
    const ToolRun r = vyrmavs(L("index", source, "--dir", idx));
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.count('\n'), 1);
    // The reason stands in brackets after the general message, so the source and the cause are
    // checked in the same line.
    QVERIFY2(
        r.err.contains(QByteArray(QFile::encodeName(source) + ": no valid index was made (")) &&
            r.err.contains(why),
        r.err.constData());
    QCOMPARE(describe(indexFile), held);
    QCOMPARE(readFile(outside), QByteArray("precious\n"));
}

void TestMakeidx::oddInputsEnd_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("options");
    const QStringList inputs =
        L("fifo", "folder", "/dev/zero", "live.m3u8", "list.ffconcat", "gone.mp4", "empty.mp4",
          "text.txt", "-x", "img%d.png", "dangling", "fifolink", "concat:fifo", "a\nb.mp4",
          "versionfifo", "versionlink");
    const QList<QStringList> optionSets = {
        L("index", "--parallel", "1"), L("index", "--parallel", "-1", "--priority", "normal"),
        L("index", "--parallel", "0", "--priority", "high"), L("state")};
    // 16 inputs with 4 sets of options make 64 rows. newRow() copies the name, so the temporary
    // string may go away.
    for (const QString &input : inputs)
        for (const QStringList &options : optionSets)
            QTest::newRow(qPrintable(input + QLatin1Char(' ') + options.join(QLatin1Char(' '))))
                << input << options;
}

// The stress case: every index and state invocation on an odd input, next
// to a good file, ends within a bound.
void TestMakeidx::oddInputsEnd()
{
    QFETCH(QString, input);
    QFETCH(QStringList, options);
    // The folder holds the complete set of odd files in each row; the row decides which one is
    // passed.
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(d + QLatin1String("idx")));
    QVERIFY(makeFifo(d + QLatin1String("fifo")));
    QVERIFY(QDir().mkpath(d + QLatin1String("folder")));
    QVERIFY(writeFile(d + QLatin1String("live.m3u8"),
                      "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\ngood.mp4\n"));
    QVERIFY(writeFile(d + QLatin1String("list.ffconcat"), "ffconcat version 1.0\nfile 'fifo'\n"));
    QVERIFY(writeFile(d + QLatin1String("empty.mp4"), QByteArray()));
    QVERIFY(writeFile(d + QLatin1String("text.txt"), "not media\n"));
    QVERIFY(writeFile(d + QLatin1String("a\nb.mp4"), "not media\n"));
    QVERIFY(QFile::copy(media(QStringLiteral("cfr.mp4")), d + QLatin1String("good.mp4")));
    QVERIFY(QFile::copy(media(QStringLiteral("cfr.mp4")), d + QLatin1String("-x")));
    QVERIFY(QFile::copy(media(QStringLiteral("cfr.mp4")), d + QLatin1String("img%d.png")));
    // The target does not exist, so the link is listed in the folder but cannot be opened.
    QVERIFY(QFile::link(d + QLatin1String("nothing"), d + QLatin1String("dangling")));
    QVERIFY(QFile::link(d + QLatin1String("fifo"), d + QLatin1String("fifolink")));
    // A FIFO whose name also reads as a protocol with the other FIFO behind it: opening it either
    // way blocks.
    QVERIFY(makeFifo(d + QLatin1String("concat:fifo")));
    // Usually the input is the name of the odd file. In the two "version" rows the odd thing is
    // the version file inside the index folder, and an ordinary source is passed.
    QString file = input;
    if (input == QLatin1String("versionfifo")) {
        QVERIFY(makeFifo(d + QLatin1String("idx/indexversion.dat")));
        file = QStringLiteral("good.mp4");
    } else if (input == QLatin1String("versionlink")) {
        // Version 1 differs from the tool's version, so the folder's version has to be renewed.
        // Writing through the link would change this file, which is checked below.
        QVERIFY(writeFile(d + QLatin1String("outside.dat"), "current_idx_version=1\n"));
        QVERIFY(QFile::link(d + QLatin1String("outside.dat"),
                            d + QLatin1String("idx/indexversion.dat")));
        file = QStringLiteral("good.mp4");
    }
    // The command comes first, then its options, for example "index --dir idx --parallel 1
    // good.mp4 -- -x". The "--" lets the odd name begin with a dash, and the relative names are
    // resolved in the folder given to the run.
    const QStringList args =
        L(options.first(), "--dir", "idx", options.mid(1), "good.mp4", "--", file);
    QElapsedTimer clock;
    clock.start();
    const ToolRun r = vyrmavs(args, dir.path(), 30000);
    const qint64 took = clock.elapsed();
    QVERIFY2(!r.crashed && r.exitCode >= 0, "did not end");
    QVERIFY2(took < 20000, qPrintable(QStringLiteral("took %1 ms").arg(took)));
    // 0 or 1 is accepted, depending on the input. 2 would mean that the command line was refused,
    // so the odd file would not have been tried.
    QVERIFY(r.exitCode <= 1);
    // Nothing outside the index folder was written.
    if (input == QLatin1String("versionlink"))
        QCOMPARE(readFile(d + QLatin1String("outside.dat")), QByteArray("current_idx_version=1\n"));
    // Every error line is one line: a name's line feed is shown escaped.
    for (const QByteArray &line : r.err.split('\n'))
        QVERIFY2(line.isEmpty() || line.startsWith("vyrmavs ") || line.startsWith('\r'),
                 r.err.constData());
    // The good file must have its index whatever its neighbour was. The row with a FIFO as version
    // file is exempt, and rows of the state command make no index.
    if (options.first() == QLatin1String("index")) {
        const ToolRun state = vyrmavs(L("state", "good.mp4", "--dir", "idx"), dir.path());
        QVERIFY2(state.out.startsWith("3 ") || input == QLatin1String("versionfifo"),
                 state.out.constData());
    }
}

// The class is defined in a .cpp file, so its moc output has to be included here, after the
// definition, for the test's meta-object to be compiled.
VYRM_TEST_MAIN(QCoreApplication, TestMakeidx)
#include "tst_makeidx.moc"
