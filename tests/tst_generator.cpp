// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Timeline scripts written in process: header, endings, item blocks, joints.
#include "testsupport.h"

#include "vyreffectitemdata.h"
#include "vyreffectmodel.h"
#include "vyrmavsscriptgenerator.h"
#include "vyrmavsscriptutils.h"
#include "vyrmscripttext.h"
#include "vyrmtransparser.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

using Gen = VyrmAVSScriptGenerator;
// addColumn and QFETCH carry their values in a QVariant, so a type used as a test column has to be
// declared to the meta-type system here, at global scope.
Q_DECLARE_METATYPE(Gen::GEN_TYPE)
Q_DECLARE_METATYPE(MediaInfo)
Q_DECLARE_METATYPE(VideoAudioInfo)

namespace {
// Given both to the generator and to cacheFile(), so the expected cache names and the written ones
// start from the same folder.
const QString kCacheDir = QStringLiteral("/cache/");
// The length of the list header() returns. firstBlock() and the tests that index behind the header
// count from it, so a line added to the header has to be added to both.
constexpr int kHeaderLines = 14;

// Takes the name from the generator itself. The tests therefore check which key a source is cached
// under, not how a name is made from that key.
QString cacheFile(const QString &key)
{
    return Gen::makeCacheFile(kCacheDir, key);
}

// The thread count depends on the machine, so the expected lines ask for it instead of holding a
// number.
QString threads()
{
    return QString::number(VyrmAvsScriptUtils::cpuNumber());
}

// header() puts the file name straight behind this path, so it is expected to end with a
// separator.
QString patternDir()
{
    return Gen(nullptr).getPrivateFilePath();
}

// Sets the properties alone. A test that needs dvdParams or an effectModel adds them to the
// returned value.
MediaInfo item(const QVariantMap &properties)
{
    MediaInfo m;
    m.properties = properties;
    return m;
}

// The map is taken by value, so one map can serve several rows without gaining the type and url of
// an earlier one. Both inserts replace a key the caller has already set.
MediaInfo video(const QString &url, QVariantMap more = {})
{
    more.insert(QStringLiteral("type"), QStringLiteral("video"));
    more.insert(QStringLiteral("url"), url);
    return item(more);
}

// The arguments of one generateScript() call. The models are plain pointers that this struct does
// not own: whoever fills it keeps them alive until write() has returned. There may be fewer joints
// than gaps between the items.
struct Timeline
{
    QVector<MediaInfo> items;
    QVector<VyrEffectModel *> joints;
    VyrEffectModel *finalModel = nullptr;
    VideoAudioInfo info;
    Gen::GEN_TYPE type = Gen::GEN_FULL;
};

// What one call left behind: its return value, and the file both as raw bytes and as lines. The
// bytes are kept for what the lines cannot show, such as a byte order mark or the last line feed.
struct Written
{
    bool ok = false;
    QStringList lines; // without the text after the last line feed
    QByteArray bytes;
};

// The file is read back even when the call reports failure, because a refused script still has
// lines worth comparing. The folder goes away on return, so everything has to be in the result by
// then.
Written write(Timeline &t, Gen &gen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("timeline.avs"));
    Written w;
    w.ok = gen.generateScript(t.items, t.joints, t.finalModel, t.info, t.type, path, kCacheDir);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        w.bytes = file.readAll();
    w.lines = QString::fromUtf8(w.bytes).split(QLatin1Char('\n'));
    // A text that ends with a line feed splits into one empty piece too many: "a\nb\n" gives "a",
    // "b" and "". An unread file gives a single empty piece and so ends up as no lines at all.
    w.lines.removeLast();
    return w;
}

// Each call makes a new generator, so whatever carries over from one call to the next belongs to
// the process and not to the object. sourceNumbers() builds on that.
Written write(Timeline &t, VyrmTransParser *parser = nullptr)
{
    Gen gen(parser);
    return write(t, gen);
}

// The lines of the first item block: after the header, up to the hand-over.
QStringList firstBlock(const Written &w)
{
    const int end = w.lines.indexOf(QStringLiteral("clipA = clip"));
    return end < 0 ? w.lines.mid(kHeaderLines) : w.lines.mid(kHeaderLines, end + 1 - kHeaderLines);
}

// The values are given as the text expected in the script. The rounding stays arithmetic for the
// script to do: a width of 1281 is written as 1281/4*4, which integer division turns into 1280,
// and a height of 721 becomes 720.
QStringList header(const QString &width, const QString &height, const QString &rate,
                   const QString &channels, const QString &samples, const QString &bits)
{
    return {QStringLiteral("global __PLUGIN_DIR__ = \"\""),
            QStringLiteral(
                "# Import the standard header which load the modules/plugins to be used later."),
            QStringLiteral("import(\"") + patternDir() + QStringLiteral("StandardHeader.pat\")"),
            QString(),
            QStringLiteral("# Record the user parameters."),
            QStringLiteral("OutputWidth = ") + width + QStringLiteral("/4*4"),
            QStringLiteral("OutputHeight = ") + height + QStringLiteral("/2*2"),
            QStringLiteral("OutputFrameRate = ") + rate,
            QStringLiteral("OutputChannels = ") + channels,
            QStringLiteral("OutputSamplesPerSec = ") + samples,
            QStringLiteral("OutputBitsPerSample = ") + bits,
            QString(),
            QStringLiteral("length1 = 0"),
            QStringLiteral("length2 = 0")};
}

// The choice is made when the script runs, so the line is the same for every source. From 50 to 25
// fps the ratio is 2: a clip 480 high gives Int(480 * 25 / 50) = 240 and is converted with a zone
// of Min(80, 239) = 80, while one 2 high gives 1 and falls to ChangeFPS. From 30 to 25 the ratio
// is 1.2 and the last ConvertFPS is used.
const QString kRateLine = QStringLiteral(
    "clip = (clip.frameRate/OutputFrameRate >= 1.5) ? ((Int(clip.Height * OutputFrameRate / "
    "clip.FrameRate) >= 2) ? clip.SWScale(colorspace=\"YUY2\").ConvertFPS(OutputFrameRate, "
    "zone=Min(80, Int(clip.Height * OutputFrameRate / clip.FrameRate) - "
    "1)).SWScale(colorspace=\"YV12\") : clip.ChangeFPS(OutputFrameRate)) : "
    "clip.ConvertFPS(OutputFrameRate)");
const QString kVideoComment =
    QStringLiteral("# Parse the media source. Only ffmpegSource() is used for compatibility.");
// The resize line of an item without a zoom property, and of one whose zoom is outside 1 to 3.
const QString kLetterBox = QStringLiteral("clip = clip.ResizeLetterBox(OutputWidth, OutputHeight)");
// Also a landmark: the resize line comes before it, and the trim, the dubbed track and the
// hand-over come after it, so several tests search for it to find their part of the block.
const QString kCalibrate16 =
    QStringLiteral("clip = clip.CalibrateAudio(OutputChannels, OutputSamplesPerSec, \"16bit\")");

// The key is separate from the url because a DVD title adds its pgc to the key alone. The
// arguments are filled in by one arg() call, so a percent sign and digit inside a url are not
// taken for a placeholder.
QString videoOnlySource(const QString &url, const QString &key, const QString &prefix)
{
    return QStringLiteral("clip = ffmpegSource(\"%1\", seekmode = 3, cachefile = \"%2\", threads = "
                          "%3, colorspace = \"yv12\", varprefix = \"%4\")")
        .arg(url, cacheFile(key), threads(), prefix);
}

// The form with an audio track, whose cache key is the url itself. The space before the comma
// behind the cache file is part of the expected text. The track is a number, so it needs an arg()
// call of its own between the two that take strings.
QString withAudioSource(const QString &url, int track, const QString &prefix)
{
    return QStringLiteral("clip = ffmpegSource(\"%1\", atrack = %2, seekmode = 3, cachefile = "
                          "\"%3\" , threads = %4, colorspace = \"yv12\", varprefix = \"%5\")")
        .arg(url)
        .arg(track)
        .arg(cacheFile(url), threads(), prefix);
}

// Source prefixes depend on what ran before in this process.
QStringList withoutPrefixNumbers(QStringList lines)
{
    // The counter behind the prefix runs through the whole process, so a row's number changes with
    // the rows run before it. Expected blocks use ffms# instead, and sourceNumbers() checks the
    // numbers themselves.
    static const QRegularExpression prefix(QStringLiteral("varprefix = \"ffms[0-9]+\""));
    for (QString &l : lines)
        l.replace(prefix, QStringLiteral("varprefix = \"ffms#\""));
    return lines;
}

// The owner keeps the model alive for the bare pointer that goes into Timeline::joints. Growing
// the vector moves the unique_ptrs but not the models, so pointers returned earlier stay valid.
// The check state is a QVariant so that a row can also pass text. The result is null when the JSON
// cannot be read.
VyrEffectModel *transitionModel(std::vector<std::unique_ptr<VyrEffectModel>> &owner,
                                const QVariant &checkState, const QString &pattern, int lengthMs)
{
    owner.push_back(std::make_unique<VyrEffectModel>());
    if (!readModel(transitionJson(lengthMs, QJsonValue::fromVariant(checkState), pattern),
                   *owner.back()))
        return nullptr;
    return owner.back().get();
}

// Dissolve leads to a usable pattern and Gone to a file that does not exist. Any other name, such
// as the Swirl of joints_data(), is unknown to the parser, which is a different failure. The
// caller holds the result while a generator uses it.
std::unique_ptr<VyrmTransParser> parser()
{
    auto p = std::make_unique<VyrmTransParser>();
    p->setPatternFile(QStringLiteral("Dissolve"), QStringLiteral("Dissolve.pat"));
    p->setPatternFile(QStringLiteral("Gone"), QStringLiteral("NoSuchPattern.pat"));
    return p;
}

// One track of an "Audio" group.
struct Track
{
    // The rows fill a track by position, as in {true, true, a, 1, false, 1.5, false}, so the order
    // of these fields is part of every such row: moving one can still compile and change what the
    // row tests.
    bool checked = true;
    bool fordub = true;
    QString url;
    int trackId = 0;
    bool hasVideo = false;
    double delay = 0;
    bool loop = false;
};

// Goes through the JSON reader instead of setting the model directly, so the tracks arrive as a
// project file would bring them. QVERIFY2 returns from this helper alone: after a failed read the
// test is marked as failed, but its caller goes on.
void addTracks(VyrEffectModel &model, bool groupChecked, const QVector<Track> &tracks)
{
    QJsonArray items;
    for (const Track &t : tracks) {
        const QJsonObject data{
            {QStringLiteral("fordub"), t.fordub},   {QStringLiteral("audio_url"), t.url},
            {QStringLiteral("trackid"), t.trackId}, {QStringLiteral("hasvideo"), t.hasVideo},
            {QStringLiteral("delay"), t.delay},     {QStringLiteral("play_loop"), t.loop}};
        items.append(
            QJsonObject{{QStringLiteral("checked"), t.checked}, {QStringLiteral("data"), data}});
    }
    const QJsonObject audio{{QStringLiteral("checked"), groupChecked},
                            {QStringLiteral("items"), items}};
    QString error;
    QVERIFY2(readModel({{QStringLiteral("groups"), QJsonObject{{QStringLiteral("Audio"), audio}}}},
                       model, &error),
             qPrintable(error));
}

// Every string expression (literals and Chr() joined by +) becomes S, so two
// scripts with the same skeleton hold the same statements.
QStringList skeleton(const QStringList &lines)
{
    // A piece is a quoted run without a quote or line feed, or a Chr() call, and pieces joined by
    // " + " count as one. So f("a" + Chr(34) + "b", 2) becomes f(S, 2). Text that broke out of its
    // quotes would leave characters beside the S and make the skeletons differ.
    static const QRegularExpression text(QStringLiteral(
        "(?:\"[^\"\\n]*\"|Chr\\([0-9]+\\))(?: \\+ (?:\"[^\"\\n]*\"|Chr\\([0-9]+\\)))*"));
    QStringList out;
    for (QString l : lines)
        out << l.replace(text, QStringLiteral("S"));
    return out;
}
} // namespace

// Needed for the QVector<Track> column. The macro specialises a template at global scope, so it
// cannot move into the unnamed namespace beside the struct.
Q_DECLARE_METATYPE(Track)

class TestGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test function and before every row of a table, so the log
    // counts below cover one row only.
    void init() { TestTmpDir::clearLogs(); }

    // QtTest calls the slot ending in _data first to fill the table, then runs the slot of the
    // same name without the ending once for each row.
    void headerAndEmptyTimeline_data();
    void headerAndEmptyTimeline();
    void endings_data();
    void endings();
    void unopenableScript();
    void lostWrite();

    void sourceNumbers();
    void videoBlock_data();
    void videoBlock();
    void audioAndImageBlocks();
    void unknownType_data();
    void unknownType();
    void resizeModes_data();
    void resizeModes();
    void trims_data();
    void trims();
    void dubbedTrack_data();
    void dubbedTrack();

    void joints_data();
    void joints();
    void transitionFrames_data();
    void transitionFrames();
    void missingJointsAreCuts();

    void hostileTextAddsNoStatement_data();
    void hostileTextAddsNoStatement();
    void dvdParameterNameMustBeAName();
    void textNoScriptCanHold_data();
    void textNoScriptCanHold();
};

// The first row pins the values of an untouched VideoAudioInfo, which other tests rely on when
// they count frames at 25 fps.
void TestGenerator::headerAndEmptyTimeline_data()
{
    QTest::addColumn<VideoAudioInfo>("info");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("defaults") << VideoAudioInfo()
                              << header(QStringLiteral("320"), QStringLiteral("240"),
                                        QStringLiteral("25"), QStringLiteral("2"),
                                        QStringLiteral("48000"), QStringLiteral("16"));
    VideoAudioInfo custom;
    // Neither size is a multiple the output needs. The generator must still write them as they
    // are, because the rounding is left to the script.
    custom.width = 1281;
    custom.height = 721;
    custom.frameRate = 29.97;
    custom.channels = 6;
    custom.samplesPerSec = 44100;
    custom.bitsPerSample = 24;
    QTest::newRow("custom") << custom
                            << header(QStringLiteral("1281"), QStringLiteral("721"),
                                      QStringLiteral("29.97"), QStringLiteral("6"),
                                      QStringLiteral("44100"), QStringLiteral("24"));
    VideoAudioInfo film;
    // 24000 / 1001 is 23.976023..., and the header is expected to hold three decimals of it.
    film.frameRate = 24000.0 / 1001.0;
    QTest::newRow("23.976") << film
                            << header(QStringLiteral("320"), QStringLiteral("240"),
                                      QStringLiteral("23.976"), QStringLiteral("2"),
                                      QStringLiteral("48000"), QStringLiteral("16"));
}

void TestGenerator::headerAndEmptyTimeline()
{
    QFETCH(VideoAudioInfo, info);
    QFETCH(QStringList, expected);
    Timeline t;
    t.info = info;
    const Written w = write(t);
    QVERIFY(!w.ok); // no item: the script gets no ending
    COMPARE_LINES(w.lines, expected);
    // Checked on the bytes, because write() drops whatever follows the last line feed and the
    // lines alone would not tell whether there is one.
    QVERIFY(w.bytes.endsWith("length2 = 0\n"));
    // These three bytes are the UTF-8 byte order mark, which would stand in front of the first
    // statement.
    QVERIFY(!w.bytes.startsWith("\xef\xbb\xbf"));
    TestTmpDir::checkOneEntry("vyrmavsscriptgenerator", 143, QStringLiteral("endScript"));
}

// The type is an int so that the table can hold values outside the enumeration. The two transition
// types get no "final = clip" line, and for an audio-only timeline the video is removed between
// the assignment and the return.
void TestGenerator::endings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<QStringList>("tail");
    QTest::addColumn<bool>("ok");
    const QString result = QStringLiteral("return final");
    const QString assign = QStringLiteral("final = clip");
    QTest::newRow("full") << 0 << false << QStringList{assign, result} << true;
    QTest::newRow("transition") << 1 << false << QStringList{result} << true;
    QTest::newRow("transition plain") << 2 << false << QStringList{result} << true;
    QTest::newRow("plain") << 3 << false << QStringList{assign, result} << true;
    QTest::newRow("item effects") << 4 << false << QStringList{assign, result} << true;
    QTest::newRow("audio only") << 0 << true
                                << QStringList{assign, QStringLiteral("final = final.KillVideo()"),
                                               result}
                                << true;
    QTest::newRow("unknown 5") << 5 << false << QStringList() << false;
    QTest::newRow("negative") << -1 << false << QStringList() << false;
}

void TestGenerator::endings()
{
    QFETCH(int, type);
    QFETCH(bool, audioOnly);
    QFETCH(QStringList, tail);
    QFETCH(bool, ok);
    Timeline t;
    t.items = {video(QStringLiteral("/m/a.mp4"))};
    // The cast lets 5 and -1 reach the generator, which has to refuse them instead of picking some
    // ending.
    t.type = static_cast<Gen::GEN_TYPE>(type);
    t.info.audioOnly = audioOnly;
    const Written w = write(t);
    QCOMPARE(w.ok, ok);
    const int handOver = w.lines.indexOf(QStringLiteral("clipA = clip"));
    // The item block is written whatever the type. An unknown type is noticed only at the ending,
    // so the hand-over is there and nothing follows it.
    QVERIFY(handOver > 0);
    COMPARE_LINES(w.lines.mid(handOver + 1), tail);
    // A refused type leaves two entries of endScript in the log, while a timeline without items
    // leaves one.
    QCOMPARE(TestTmpDir::entries("endScript"), ok ? 0 : 2);
}

// write() uses a folder that exists, so this test calls the generator itself with a path whose
// parent folders are missing. The call must fail, leave one log entry and not have created the
// file.
void TestGenerator::unopenableScript()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/dir/s.avs"));
    Timeline t;
    t.items = {video(QStringLiteral("/m/a.mp4"))};
    Gen gen(nullptr);
    QVERIFY(!gen.generateScript(t.items, t.joints, nullptr, t.info, t.type, path, kCacheDir));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(TestTmpDir::entries("generateScript"), 1);
    QVERIFY(TestTmpDir::readLog().startsWith("vyrmavsscriptgenerator(72): in generateScript : "));
}

void TestGenerator::lostWrite()
{
    // A full disk: the script cannot be complete, so the call must not say so.
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        QSKIP("no /dev/full here");
    Timeline t;
    t.items = {video(QStringLiteral("/m/a.mp4"))};
    Gen gen(nullptr);
    // Linux lets /dev/full be opened and then fails the writes with "no space left". So the
    // opening succeeds here, unlike in unopenableScript(), and the loss can only be noticed when
    // the text is written out.
    QVERIFY(!gen.generateScript(t.items, t.joints, nullptr, t.info, t.type,
                                QStringLiteral("/dev/full"), kCacheDir));
    QCOMPARE(TestTmpDir::entries("generateScript"), 1);
}

// A number is used up by a video item only. Of the four items the dubbed audio and the image lie
// between the two videos, yet the videos get neighbouring numbers. If the first script holds 7 and
// 8, the next one has to start at 9.
void TestGenerator::sourceNumbers()
{
    static const QRegularExpression prefix(QStringLiteral("varprefix = \"ffms([0-9]+)\""));
    // Collects the numbers in script order. A line without a varprefix adds nothing, which is how
    // the dubbed track and the image stay out of the list.
    const auto numbers = [](const Written &w) {
        QList<int> found;
        for (const QString &l : w.lines) {
            const QRegularExpressionMatch m = prefix.match(l);
            if (m.hasMatch())
                found << m.captured(1).toInt();
        }
        return found;
    };

    VyrEffectModel dub;
    // The track has video, so it is opened with ffmpegSource() like a video item. That makes it
    // the one source that could wrongly take a number.
    addTracks(dub, true, {Track{true, true, QStringLiteral("/m/dub.mp4"), 1, true, 0, false}});
    MediaInfo dubbedAudio = item({{QStringLiteral("type"), QStringLiteral("audio")},
                                  {QStringLiteral("url"), QStringLiteral("/m/s.wav")}});
    dubbedAudio.effectModel = &dub;

    Timeline first;
    first.items = {video(QStringLiteral("/m/a.mp4")), dubbedAudio,
                   item({{QStringLiteral("type"), QStringLiteral("image")},
                         {QStringLiteral("url"), QStringLiteral("/m/i.png")}}),
                   video(QStringLiteral("/m/b.mp4"), {{QStringLiteral("useaudio"), true}})};
    // The first number depends on the tests run before, so only the distance between the two is
    // compared.
    const QList<int> a = numbers(write(first));
    QCOMPARE(a.size(), 2);
    QCOMPARE(a.at(1), a.at(0) + 1);

    // Another generator goes on counting.
    Timeline second;
    second.items = {video(QStringLiteral("/m/c.mp4"))};
    QCOMPARE(numbers(write(second)), QList<int>{a.at(1) + 1});
}

// The blocks pin the order of the steps: source, deinterlacing, frame rate, volume, delay, display
// ratio, resizing, calibration, hand-over. An optional step is left out as a line and does not
// move the others.
void TestGenerator::videoBlock_data()
{
    QTest::addColumn<MediaInfo>("media");
    QTest::addColumn<QStringList>("block");
    const QString url = QStringLiteral("/m/a.mp4");
    const QString p = QStringLiteral("ffms#");
    const QString handOver = QStringLiteral("clipA = clip");

    QTest::newRow("video only") << video(url)
                                << QStringList{
                                       QString(), kVideoComment, videoOnlySource(url, url, p),
                                       kRateLine, kLetterBox,    kCalibrate16,
                                       handOver};
    const QString accents =
        QStringLiteral("/m/\u00e9t\u00e9 \u65e5.mp4"); // UTF-8 whatever the locale
    QTest::newRow("non-ASCII url")
        << video(accents)
        << QStringList{QString(), kVideoComment, videoOnlySource(accents, accents, p),
                       kRateLine, kLetterBox,    kCalibrate16,
                       handOver};
    QTest::newRow("type in capitals")
        << item({{QStringLiteral("type"), QStringLiteral("VIDEO")}, {QStringLiteral("url"), url}})
        << QStringList{QString(), kVideoComment, videoOnlySource(url, url, p),
                       kRateLine, kLetterBox,    kCalibrate16,
                       handOver};
    // Without a trackid the track is -1. The delay line is written even for a delay of 0, but
    // there is no Amplify line without a volume.
    QTest::newRow("own audio without trackid")
        << video(url, {{QStringLiteral("useaudio"), true}})
        << QStringList{QString(),
                       kVideoComment,
                       withAudioSource(url, -1, p),
                       kRateLine,
                       QStringLiteral("clip = clip.DelayAudio(0)"),
                       kLetterBox,
                       kCalibrate16,
                       handOver};
    // The volume is text and keeps its form, 1.50, while the ratio is a number cut to three
    // decimals: 1.3333333 gives 1.333.
    QTest::newRow("own audio with everything")
        << video(url, {{QStringLiteral("useaudio"), true},
                       {QStringLiteral("trackid"), 2},
                       {QStringLiteral("deinterlace"), true},
                       {QStringLiteral("audiovolume"), QStringLiteral("1.50")},
                       {QStringLiteral("audiodelay"), 0.5},
                       {QStringLiteral("dr"), 1.3333333}})
        << QStringList{QString(),
                       kVideoComment,
                       withAudioSource(url, 2, p),
                       QStringLiteral("clip = clip.bob(0, 1.0)"),
                       kRateLine,
                       QStringLiteral("clip = clip.Amplify(1.50)"),
                       QStringLiteral("clip = clip.DelayAudio(0.5)"),
                       QStringLiteral("clip = clip.DisplayRatio(1.333)"),
                       kLetterBox,
                       kCalibrate16,
                       handOver};
    // Without useaudio the source has no atrack, so volume and delay are dropped. Deinterlacing
    // and ratio concern the picture and stay: 16 / 9 gives 1.778.
    QTest::newRow("volume and delay need the own audio")
        << video(url, {{QStringLiteral("audiovolume"), QStringLiteral("2")},
                       {QStringLiteral("audiodelay"), 2.0},
                       {QStringLiteral("deinterlace"), true},
                       {QStringLiteral("dr"), 16.0 / 9.0}})
        << QStringList{QString(),
                       kVideoComment,
                       videoOnlySource(url, url, p),
                       QStringLiteral("clip = clip.bob(0, 1.0)"),
                       kRateLine,
                       QStringLiteral("clip = clip.DisplayRatio(1.778)"),
                       kLetterBox,
                       kCalibrate16,
                       handOver};

    const QString disc = QStringLiteral("bluray:///mnt/disc");
    // One value is text and two are numbers on purpose: all three have to appear bare in the
    // parameter line.
    const QVariantMap bd{{QStringLiteral("bd_title"), 1},
                         {QStringLiteral("bd_chapter"), QStringLiteral("2")},
                         {QStringLiteral("bd_angle"), 0}};
    QTest::newRow("Blu-ray") << video(disc, bd)
                             << QStringList{
                                    QString(),
                                    kVideoComment,
                                    QStringLiteral("FFSetBlurayParam(title=1, chapter=2, angle=0)"),
                                    videoOnlySource(disc, disc, p),
                                    kRateLine,
                                    kLetterBox,
                                    kCalibrate16,
                                    handOver};
    // The parameter line needs title, chapter and angle together. With one of them missing the
    // whole line is left out, and the disc is opened without it.
    QVariantMap noAngle = bd;
    noAngle.remove(QStringLiteral("bd_angle"));
    QTest::newRow("Blu-ray without angle")
        << video(disc, noAngle)
        << QStringList{QString(), kVideoComment, videoOnlySource(disc, disc, p),
                       kRateLine, kLetterBox,    kCalibrate16,
                       handOver};
    // The prefix is compared with regard to case. In capitals it is taken for an ordinary url, so
    // the parameters are ignored although all three are present.
    const QString capitals = QStringLiteral("BLURAY:///mnt/disc");
    QTest::newRow("Blu-ray prefix in capitals")
        << video(capitals, bd)
        << QStringList{QString(), kVideoComment, videoOnlySource(capitals, capitals, p),
                       kRateLine, kLetterBox,    kCalibrate16,
                       handOver};

    // The parameters are written sorted by name, and each value is quoted, the number 3 too. The
    // pgc also goes into the cache key, so that two titles of one folder do not share an index,
    // while the url in the source line stays as it was.
    MediaInfo dvd = video(QStringLiteral("/d/VIDEO_TS"));
    dvd.dvdParams = {{QStringLiteral("pgc"), 3}, {QStringLiteral("angle"), QStringLiteral("1")}};
    QTest::newRow("DVD line before the comment")
        << dvd
        << QStringList{QStringLiteral("FFSetDvdParam(angle = \"1\", pgc = \"3\")"),
                       QString(),
                       kVideoComment,
                       videoOnlySource(QStringLiteral("/d/VIDEO_TS"),
                                       QStringLiteral("/d/VIDEO_TS?pgc=3"), p),
                       kRateLine,
                       kLetterBox,
                       kCalibrate16,
                       handOver};
}

void TestGenerator::videoBlock()
{
    QFETCH(MediaInfo, media);
    QFETCH(QStringList, block);
    Timeline t;
    t.items = {media};
    COMPARE_LINES(withoutPrefixNumbers(firstBlock(write(t))), block);
    // None of these rows may log anything. Parameters that are left out, as in the Blu-ray rows,
    // are not reported as errors.
    QCOMPARE(TestTmpDir::readLog(), QByteArray());
}

void TestGenerator::audioAndImageBlocks()
{
    Timeline t;
    // The capitals in both types are deliberate. The zoom of 1 makes the image use ResizeMedium,
    // so its lines differ from those of the audio item, which has the default.
    t.items = {item({{QStringLiteral("type"), QStringLiteral("Audio")},
                     {QStringLiteral("url"), QStringLiteral("/m/s.wav")}}),
               item({{QStringLiteral("type"), QStringLiteral("Image")},
                     {QStringLiteral("url"), QStringLiteral("/m/i.png")},
                     {QStringLiteral("zoom"), 1}})};
    const Written w = write(t);
    // The blank clip is as long as the sound, rounded up to whole frames. The small amount taken
    // off keeps a rounding error from adding a frame: 48000 samples at 48000 Hz and 25 fps are 25
    // frames, and Ceil(24.999999) is still 25, while a result of 25.0000001 would otherwise become
    // 26.
    const QStringList expected{
        QString(),
        QStringLiteral("# Parse the audio source and dub it with blank clip."),
        QStringLiteral("audio = FFAudioSource(\"/m/s.wav\", track = -1, cachefile = \"%1\")")
            .arg(cacheFile(QStringLiteral("/m/s.wav"))),
        QStringLiteral("blank = BlankClip(length=Ceil(audio.AudioLengthF * OutputFrameRate / "
                       "audio.AudioRate - 0.000001), width=OutputWidth, height=OutputHeight, "
                       "fps=1, pixel_type=\"yv12\").AssumeFPS(OutputFrameRate)"),
        QStringLiteral("clip = AudioDubEx(blank, audio)"),
        kLetterBox,
        kCalibrate16,
        QStringLiteral("clipA = clip"),
        QString(),
        QStringLiteral("# Parse the image source. Only FFImageSource() is used for compatibility."),
        QStringLiteral("clip = FFImageSource(\"/m/i.png\", colorspace = \"rgb32\").Trim(0, "
                       "-1).SWScale(colorspace=\"RGB32\").AssumeFPS(OutputFrameRate)"),
        QStringLiteral("clip = clip.ResizeMedium(OutputWidth, "
                       "OutputHeight).Loop().SWScale(colorspace=\"YV12\")"),
        QStringLiteral("clip = clip.ResizeMedium(OutputWidth, OutputHeight)"),
        kCalibrate16,
        QStringLiteral("clipB = clip"),
    };
    // firstBlock() would stop at clipA, so the two blocks are cut out by their length. The joint
    // lines behind clipB are not compared here.
    COMPARE_LINES(w.lines.mid(kHeaderLines, expected.size()), expected);
}

void TestGenerator::unknownType_data()
{
    QTest::addColumn<QVariantMap>("properties");
    QTest::newRow("absent") << QVariantMap{{QStringLiteral("url"), QStringLiteral("/m/a")}};
    QTest::newRow("unknown") << QVariantMap{{QStringLiteral("url"), QStringLiteral("/m/a")},
                                            {QStringLiteral("type"), QStringLiteral("movie")},
                                            {QStringLiteral("ss"), 1},
                                            {QStringLiteral("t"), 2}};
}

// An item of unknown type gets no source line and one log entry, but the rest of its block is
// written and the script still counts as complete. With ss 1 and t 2 at the default 25 fps, the
// trim starts at frame 25 and takes 50.
void TestGenerator::unknownType()
{
    QFETCH(QVariantMap, properties);
    Timeline t;
    t.items = {item(properties)};
    QStringList expected{kLetterBox, kCalibrate16};
    if (properties.contains(QStringLiteral("ss")))
        expected << QStringLiteral("clip = clip.Trim(25, length=50)");
    expected << QStringLiteral("clipA = clip");
    const Written w = write(t);
    QVERIFY(w.ok);
    COMPARE_LINES(firstBlock(w), expected);
    QCOMPARE(TestTmpDir::entries("processMediaItem"), 1);
    QVERIFY(TestTmpDir::readLog().startsWith("vyrmavsscriptgenerator(236): in processMediaItem"));
}

// 0 to 3 choose the four functions. Any other number, negative ones included, and an absent value
// fall back to the letter box.
void TestGenerator::resizeModes_data()
{
    QTest::addColumn<QVariant>("zoom");
    QTest::addColumn<QString>("function");
    QTest::newRow("0") << QVariant(0) << QStringLiteral("ResizeLetterBox");
    QTest::newRow("1") << QVariant(1) << QStringLiteral("ResizeMedium");
    QTest::newRow("2") << QVariant(2) << QStringLiteral("ResizePanScan");
    QTest::newRow("3") << QVariant(3) << QStringLiteral("ResizeZoom");
    QTest::newRow("5") << QVariant(5) << QStringLiteral("ResizeLetterBox");
    QTest::newRow("7") << QVariant(7) << QStringLiteral("ResizeLetterBox");
    QTest::newRow("-1") << QVariant(-1) << QStringLiteral("ResizeLetterBox");
    QTest::newRow("absent") << QVariant() << QStringLiteral("ResizeLetterBox");
}

void TestGenerator::resizeModes()
{
    QFETCH(QVariant, zoom);
    QFETCH(QString, function);
    QVariantMap image{{QStringLiteral("type"), QStringLiteral("image")},
                      {QStringLiteral("url"), QStringLiteral("/m/i.png")}};
    QVariantMap clip{{QStringLiteral("type"), QStringLiteral("video")},
                     {QStringLiteral("url"), QStringLiteral("/m/v.mp4")}};
    // An invalid QVariant stands for "absent": the key is then left out altogether instead of
    // being stored with an empty value.
    if (zoom.isValid()) {
        image.insert(QStringLiteral("zoom"), zoom);
        clip.insert(QStringLiteral("zoom"), zoom);
    }
    Timeline t;
    t.items = {item(image), item(clip)};
    const Written w = write(t);
    const QString plain = QStringLiteral("clip = clip.%1(OutputWidth, OutputHeight)").arg(function);
    const QString looping =
        QStringLiteral(
            "clip = clip.%1(OutputWidth, OutputHeight).Loop().SWScale(colorspace=\"YV12\")")
            .arg(function);
    const QStringList imageBlock = firstBlock(w);
    COMPARE_LINES(imageBlock.mid(3, 2), (QStringList{looping, plain}));
    const int videoEnd = w.lines.indexOf(QStringLiteral("clipB = clip"));
    // Counted back from the hand-over: one line up is the calibration, two lines up the resizing.
    QCOMPARE(w.lines.at(videoEnd - 2), plain);
}

// The start is rounded down, also below zero: 2.5 s at 25 fps is 62.5 and gives 62, -0.5 s is
// -12.5 and gives -13. A length of 10 s at 29.97 is 299.7 and gives 300. For huge values both
// numbers stop at 2^30, so that first + count - 1 is 2147483647, the largest 32-bit int.
void TestGenerator::trims_data()
{
    QTest::addColumn<QVariantMap>("times");
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<QString>("trim"); // empty: no trim line
    const QString ss = QStringLiteral("ss");
    const QString t = QStringLiteral("t");
    // Trim counts frames: 4 s at 25 are 100 frames, not the 101 of Trim(62, 162).
    QTest::newRow("2.5 and 4 at 25") << QVariantMap{{ss, 2.5}, {t, 4}} << 25.0
                                     << QStringLiteral("clip = clip.Trim(62, length=100)");
    QTest::newRow("0 and 10 at 29.97") << QVariantMap{{ss, 0}, {t, 10}} << 29.97
                                       << QStringLiteral("clip = clip.Trim(0, length=300)");
    QTest::newRow("-0.5 at 25") << QVariantMap{{ss, -0.5}, {t, 1}} << 25.0
                                << QStringLiteral("clip = clip.Trim(-13, length=25)");
    // Under one frame is one frame (the item stays on the timeline).
    QTest::newRow("0 and 0.01 at 25: one frame") << QVariantMap{{ss, 0}, {t, 0.01}} << 25.0
                                                 << QStringLiteral("clip = clip.Trim(0, length=1)");
    QTest::newRow("2 and 10 at 0 fps: one frame")
        << QVariantMap{{ss, 2}, {t, 10}} << 0.0 << QStringLiteral("clip = clip.Trim(0, length=1)");
    QTest::newRow("2 and -1 at 25: one frame") << QVariantMap{{ss, 2}, {t, -1}} << 25.0
                                               << QStringLiteral("clip = clip.Trim(50, length=1)");
    QTest::newRow("1 and 0.01 at 25: frame 25 alone")
        << QVariantMap{{ss, 1}, {t, 0.01}} << 25.0
        << QStringLiteral("clip = clip.Trim(25, length=1)");
    // A time a rounding below a whole frame keeps its frame.
    QTest::newRow("0.1 and 0.3 at 30") << QVariantMap{{ss, 0.1}, {t, 0.3}} << 30.0
                                       << QStringLiteral("clip = clip.Trim(3, length=9)");
    // A trim needs both times. With one of them alone the item stays whole.
    QTest::newRow("ss without t") << QVariantMap{{ss, 2}} << 25.0 << QString();
    QTest::newRow("t without ss") << QVariantMap{{t, 2}} << 25.0 << QString();
    // Held so that AviSynth's first + count - 1 cannot overflow.
    QTest::newRow("huge values stay in range")
        << QVariantMap{{ss, 1e300}, {t, 1e300}} << 25.0
        << QStringLiteral("clip = clip.Trim(1073741824, length=1073741824)");
}

void TestGenerator::trims()
{
    QFETCH(QVariantMap, times);
    QFETCH(double, frameRate);
    QFETCH(QString, trim);
    Timeline t;
    t.items = {video(QStringLiteral("/m/a.mp4"), times)};
    t.info.frameRate = frameRate;
    const QStringList block = firstBlock(write(t));
    // Compared from the calibration to the hand-over, so an empty trim also proves that nothing
    // else was put between them.
    const QStringList expected =
        trim.isEmpty() ? QStringList{kCalibrate16, QStringLiteral("clipA = clip")}
                       : QStringList{kCalibrate16, trim, QStringLiteral("clipA = clip")};
    COMPARE_LINES(block.mid(block.indexOf(kCalibrate16)), expected);
}

void TestGenerator::dubbedTrack_data()
{
    QTest::addColumn<Gen::GEN_TYPE>("type");
    QTest::addColumn<bool>("groupChecked");
    QTest::addColumn<QVector<Track>>("tracks");
    QTest::addColumn<QStringList>("lines");

    const QString a = QStringLiteral("/m/a.mp3");
    const QString b = QStringLiteral("/m/b.mp4");
    // The lines that follow any dubbed track, whatever its source. The track is fitted to the clip
    // and brought to the output format before MixAudio() joins it with the clip's own sound.
    const QStringList mix{
        QStringLiteral("audio = AudioDubEx(clip, audio).Trim(0, clip.FrameCount)"),
        QStringLiteral(
            "audio = audio.CalibrateAudio(OutputChannels, OutputSamplesPerSec, \"16bit\")"),
        QStringLiteral("audio = MixAudio(clip, audio, 1.0, 1.0)"),
        QStringLiteral("clip = AudioDubEx(clip, audio)")};
    // A file without video is opened by FFAudioSource(). One with video goes through
    // ffmpegSource() and has its picture removed, as the looping row shows.
    const QString sourceA =
        QStringLiteral("audio = FFAudioSource(\"/m/a.mp3\", track = 1, cachefile = \"%1\")")
            .arg(cacheFile(a));
    const QStringList dubA =
        QStringList{sourceA, QStringLiteral("audio = audio.DelayAudio(1.5)")} + mix;

    // The tracks differ in every value that reaches the script, so the lines show which one was
    // chosen.
    const Track trackA{true, true, a, 1, false, 1.5, false};
    Track trackB{true, true, b, 2, true, 0, true};
    Track notDub = trackB;
    notDub.fordub = false;
    Track unchecked = trackB;
    unchecked.checked = false;

    // The first two tracks fail one condition each and are skipped, the third is taken. The fourth
    // would qualify too, but only one track is dubbed.
    QTest::newRow("first checked fordub item only")
        << Gen::GEN_FULL << true << QVector<Track>{unchecked, notDub, trackA, trackB} << dubA;
    // The loop line comes after the delay line, and a delay of 0 is still written.
    QTest::newRow("file with video, looping")
        << Gen::GEN_FULL << true << QVector<Track>{trackB}
        << QStringList{QStringLiteral("audio = ffmpegSource(\"/m/b.mp4\", atrack = 2, cachefile = "
                                      "\"%1\" , threads = %2).KillVideo()")
                           .arg(cacheFile(b), threads()),
                       QStringLiteral("audio = audio.DelayAudio(0)"),
                       QStringLiteral("audio = audio.Loop()")} +
               mix;
    QTest::newRow("transition") << Gen::GEN_TRANSITION << true << QVector<Track>{trackA} << dubA;
    QTest::newRow("item effects") << Gen::GEN_ITEM_EFFECTS << true << QVector<Track>{trackA}
                                  << dubA;
    // The two plain types leave the dubbed track out even though the group and the track are both
    // checked.
    QTest::newRow("plain") << Gen::GEN_PLAIN << true << QVector<Track>{trackA} << QStringList();
    QTest::newRow("transition plain")
        << Gen::GEN_TRANSITION_PLAIN << true << QVector<Track>{trackA} << QStringList();
    QTest::newRow("group switched off")
        << Gen::GEN_FULL << false << QVector<Track>{trackA} << QStringList();
    QTest::newRow("no fordub track")
        << Gen::GEN_FULL << true << QVector<Track>{notDub} << QStringList();
}

void TestGenerator::dubbedTrack()
{
    QFETCH(Gen::GEN_TYPE, type);
    QFETCH(bool, groupChecked);
    QFETCH(QVector<Track>, tracks);
    QFETCH(QStringList, lines);
    // The item only points to this model, so it has to live until write() is done.
    VyrEffectModel model;
    addTracks(model, groupChecked, tracks);
    MediaInfo audio = item({{QStringLiteral("type"), QStringLiteral("audio")},
                            {QStringLiteral("url"), QStringLiteral("/m/s.wav")}});
    audio.effectModel = &model;
    Timeline t;
    t.items = {audio};
    t.type = type;
    const QStringList block = firstBlock(write(t));
    const int calibrated = block.indexOf(kCalibrate16);
    // Without the calibration line the index would be -1 and the comparison below would start at
    // the top of the block.
    QVERIFY(calibrated > 0);
    COMPARE_LINES(block.mid(calibrated + 1), lines + QStringList{QStringLiteral("clipA = clip")});
}

// An empty log column means that the cut is chosen silently, as for a joint that is switched off
// or has no length. Only a pattern that is unknown or whose file is missing is reported. In the
// check state 2 is Qt::Checked, and nothing less makes a transition.
void TestGenerator::joints_data()
{
    QTest::addColumn<QVariant>("checkState");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("lengthMs");
    QTest::addColumn<bool>("withParser");
    QTest::addColumn<bool>("transition");
    QTest::addColumn<QByteArray>("log");
    const QString dissolve = QStringLiteral("Dissolve");
    QTest::newRow("valid") << QVariant(2) << dissolve << 1000 << true << true << QByteArray();
    QTest::newRow("no parser") << QVariant(2) << dissolve << 1000 << false << false << QByteArray();
    QTest::newRow("partly checked")
        << QVariant(1) << dissolve << 1000 << true << false << QByteArray();
    QTest::newRow("check state as text")
        << QVariant(QStringLiteral("two")) << dissolve << 1000 << true << false << QByteArray();
    QTest::newRow("unknown pattern")
        << QVariant(2) << QStringLiteral("Swirl") << 1000 << true << false
        << QByteArray("vyrmavsscriptgenerator(318): in jointIsValid : ");
    QTest::newRow("missing pattern file")
        << QVariant(2) << QStringLiteral("Gone") << 1000 << true << false
        << QByteArray("vyrmavsscriptgenerator(324): in jointIsValid : ");
    QTest::newRow("length 0") << QVariant(2) << dissolve << 0 << true << false << QByteArray();
}

void TestGenerator::joints()
{
    QFETCH(QVariant, checkState);
    QFETCH(QString, pattern);
    QFETCH(int, lengthMs);
    QFETCH(bool, withParser);
    QFETCH(bool, transition);
    QFETCH(QByteArray, log);
    std::vector<std::unique_ptr<VyrEffectModel>> models;
    const auto transParser = parser();
    Timeline t;
    t.items = {video(QStringLiteral("/m/a.mp4")), video(QStringLiteral("/m/b.mp4"))};
    t.joints = {transitionModel(models, checkState, pattern, lengthMs)};
    const Written w = write(t, withParser ? transParser.get() : nullptr);
    const int start = w.lines.indexOf(QStringLiteral("clipB = clip")) + 1;
    // The lines of a plain cut: the left clip goes out whole, then the right one moves to its
    // place. length2 is still the 0 of the header, so the Trim() of the last piece starts at frame
    // 0 and keeps the full clip.
    const QStringList cut{QStringLiteral("piece1 = clipA"),
                          QStringLiteral("clipA = clipB"),
                          QStringLiteral("length1 = length2"),
                          QStringLiteral("piece2 = clipB.Trim(length2, length=clipB.FrameCount - "
                                         "length2)"),
                          QStringLiteral("final = piece1 ++ piece2"),
                          QStringLiteral("return final")};
    // The first line behind the hand-over tells the two cases apart: a transition sets length2
    // there, 1000 ms at 25 fps being 25 frames, while a cut begins with piece1.
    if (transition)
        QCOMPARE(w.lines.at(start), QStringLiteral("length2 = 25"));
    else
        COMPARE_LINES(w.lines.mid(start), cut);
    const QByteArray logged = TestTmpDir::readLog();
    // For an empty log column this compares two empty arrays and holds whatever was logged. The
    // count below is what proves the silence.
    QCOMPARE(logged.left(log.size()), log);
    QCOMPARE(TestTmpDir::entries("jointIsValid"), log.isEmpty() ? 0 : 1);
}

// The frames are rounded down: 500 ms at 29.97 fps is 14.985 and gives 14, and 39 ms at 25 fps is
// 0.975 and gives none. A transition without a frame becomes a cut.
void TestGenerator::transitionFrames_data()
{
    QTest::addColumn<int>("lengthMs");
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<int>("frames"); // 0: a plain cut
    QTest::newRow("1000 ms at 25") << 1000 << 25.0 << 25;
    QTest::newRow("500 ms at 29.97") << 500 << 29.97 << 14;
    QTest::newRow("39 ms at 25 is no frame") << 39 << 25.0 << 0;
    QTest::newRow("negative length") << -1000 << 25.0 << 0;
}

void TestGenerator::transitionFrames()
{
    QFETCH(int, lengthMs);
    QFETCH(double, frameRate);
    QFETCH(int, frames);
    std::vector<std::unique_ptr<VyrEffectModel>> models;
    const auto transParser = parser();
    Timeline t;
    t.items = {video(QStringLiteral("/m/a.mp4")), video(QStringLiteral("/m/b.mp4"))};
    t.joints = {transitionModel(models, 2, QStringLiteral("Dissolve"), lengthMs)};
    t.info.frameRate = frameRate;
    const Written w = write(t, transParser.get());
    const int start = w.lines.indexOf(QStringLiteral("clipB = clip")) + 1;
    if (frames == 0) {
        QCOMPARE(w.lines.at(start), QStringLiteral("piece1 = clipA"));
        // The name clip2 belongs to the transition's lines, so a cut must not leave any part of a
        // pattern behind.
        QVERIFY(!w.bytes.contains("clip2 ="));
        return;
    }
    QCOMPARE(w.lines.at(start), QStringLiteral("length2 = %1").arg(frames));
    QVERIFY(w.lines.contains(
        QStringLiteral("mixaudio = (length2 > 0) ? mixaudio(clip1.FadeOut0(length2), "
                       "clip2.FadeIn0(length2), 1.0, 1.0) : clip2")));
}

// With three items and an empty joint list both gaps become cuts. Each one sends clipA out as the
// next piece and then moves clipB to clipA, which gives piece1 and piece2 once each and the move
// twice.
void TestGenerator::missingJointsAreCuts()
{
    Timeline t;
    t.items = {video(QStringLiteral("/m/a.mp4")), video(QStringLiteral("/m/b.mp4")),
               video(QStringLiteral("/m/c.mp4"))};
    const Written w = write(t); // no joints at all
    QVERIFY(w.ok);
    QCOMPARE(w.lines.count(QStringLiteral("piece1 = clipA")), 1);
    QCOMPARE(w.lines.count(QStringLiteral("piece2 = clipA")), 1);
    QCOMPARE(w.lines.count(QStringLiteral("clipA = clipB")), 2);
}

// Each text tries to leave its place by another way: closing the quotes, starting a new line with
// a line feed or a carriage return, or closing a bracket where a value might stand without quotes.
void TestGenerator::hostileTextAddsNoStatement_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("double quote") << QStringLiteral("/m/x\").KillVideo() + Eval(\"y.mp4");
    QTest::newRow("line feed") << QStringLiteral("/m/x\")\nreturn BlankClip()\n#.mp4");
    QTest::newRow("carriage return") << QStringLiteral("/m/x\"\r\nKillVideo()\r#");
    QTest::newRow("bare value") << QStringLiteral("1) + Eval(\"Crash()\"");
}

void TestGenerator::hostileTextAddsNoStatement()
{
    QFETCH(QString, text);
    // The same timeline with a tame text and with the hostile one, in every
    // place where a host text reaches a line.
    const auto timeline = [](const QString &s, Timeline &t, VyrEffectModel &dub) {
        // The model comes from the caller because the audio item keeps a pointer to it. It has to
        // outlive this lambda, and each timeline needs its own.
        addTracks(dub, true, {Track{true, true, s, 0, true, 0, false}});
        MediaInfo dvd =
            video(s, {{QStringLiteral("useaudio"), true}, {QStringLiteral("audiovolume"), s}});
        dvd.dvdParams = {{QStringLiteral("pgc"), s}};
        // The prefix is added here so that the disc parameters are looked at. All three get the
        // text, as they would otherwise stand bare in the line.
        MediaInfo disc = video(QStringLiteral("bluray://") + s, {{QStringLiteral("bd_title"), s},
                                                                 {QStringLiteral("bd_chapter"), s},
                                                                 {QStringLiteral("bd_angle"), s}});
        MediaInfo audio =
            item({{QStringLiteral("type"), QStringLiteral("audio")}, {QStringLiteral("url"), s}});
        audio.effectModel = &dub;
        MediaInfo image =
            item({{QStringLiteral("type"), QStringLiteral("image")}, {QStringLiteral("url"), s}});
        t.items = {dvd, disc, audio, image, video(s)};
        t.type = Gen::GEN_FULL;
    };
    Timeline tame;
    Timeline hostile;
    VyrEffectModel tameDub;
    VyrEffectModel hostileDub;
    timeline(QStringLiteral("tame"), tame, tameDub);
    timeline(text, hostile, hostileDub);
    const Written a = write(tame);
    const Written b = write(hostile);
    QVERIFY(b.ok);
    // Catches a line feed that got through. The skeletons below then catch extra code within a
    // line.
    QCOMPARE(b.lines.size(), a.lines.size());
    COMPARE_LINES(skeleton(withoutPrefixNumbers(b.lines)), skeleton(withoutPrefixNumbers(a.lines)));
    // The text must arrive, written as a literal. A generator that simply dropped it would pass
    // the comparisons above.
    QVERIFY(b.bytes.contains(VyrmScriptText::literal(text).toUtf8()));
}

void TestGenerator::dvdParameterNameMustBeAName()
{
    // The name stands bare in the line: anything but a name is left out.
    MediaInfo dvd = video(QStringLiteral("/d/VIDEO_TS"));
    // Two good names surround the bad one: leaving it out must not cost the others. The second
    // also shows that an underscore and a digit are allowed in a name.
    dvd.dvdParams = {{QStringLiteral("pgc"), 3},
                     {QStringLiteral("x = 1) + Eval(\"y\") + f(z"), 1},
                     {QStringLiteral("_title2"), 4}};
    Timeline t;
    t.items = {dvd};
    const Written w = write(t);
    // The DVD line is the first one behind the header, ahead of the blank line that opens a video
    // block.
    QCOMPARE(w.lines.at(kHeaderLines),
             QStringLiteral("FFSetDvdParam(_title2 = \"4\", pgc = \"3\")"));
    QCOMPARE(TestTmpDir::entries("processMediaItem"), 1);
    QVERIFY(TestTmpDir::readLog().startsWith("vyrmavsscriptgenerator(229): in processMediaItem"));
}

// A pair of surrogates is one valid character beyond the 16-bit range, so the last row must pass
// unchanged. It keeps the check from refusing surrogates as such.
void TestGenerator::textNoScriptCanHold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("NUL") << QStringLiteral("/m/a") + QChar(0) + QStringLiteral("b.mp4") << false;
    QTest::newRow("lone high surrogate")
        << QStringLiteral("/m/a") + QChar(0xd800) + QStringLiteral("b.mp4") << false;
    QTest::newRow("lone low surrogate at the end")
        << QStringLiteral("/m/a") + QChar(0xdc00) << false;
    QTest::newRow("a pair is text") << QStringLiteral("/m/\U0001F3AC.mp4") << true;
}

// A host can pass what no script line can carry: a NUL ends the text in the
// script host, and a lone surrogate would reach the file as "?", another
// file's name. Every overload writes U+FFFD in its place, keeps the script's
// shape and reports the failure.
void TestGenerator::textNoScriptCanHold()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    Timeline tame;
    Timeline hostile;
    VyrEffectModel tameDub;
    VyrEffectModel hostileDub;
    for (auto *t : {&tame, &hostile}) {
        const QString s = t == &tame ? QStringLiteral("tame") : text;
        // The project-file reader refuses such a text, so the track is tame.
        VyrEffectModel &dub = t == &tame ? tameDub : hostileDub;
        addTracks(dub, true, {Track{true, true, QStringLiteral("/m/dub.wav"), 0, true, 0, false}});
        MediaInfo dvd = video(s, {{QStringLiteral("useaudio"), true}});
        dvd.dvdParams = {{QStringLiteral("pgc"), s}};
        MediaInfo audio =
            item({{QStringLiteral("type"), QStringLiteral("audio")}, {QStringLiteral("url"), s}});
        audio.effectModel = &dub;
        t->items = {dvd, audio, video(s)};
        // The head image is one more text from the host, and it belongs to the settings of the
        // timeline and not to an item.
        t->info.headImage = s;
        t->info.headSeconds = 1;
    }
    const Written a = write(tame);
    QVERIFY(a.ok);
    // The tame script is only the measure for the line count. Clearing here leaves the hostile one
    // alone in the log check below.
    TestTmpDir::clearLogs();
    const Written b = write(hostile);
    QCOMPARE(b.ok, ok);
    QCOMPARE(b.lines.size(), a.lines.size());
    QVERIFY(!b.bytes.contains('\0'));
    // These bytes are U+FFFD in UTF-8. They have to be there exactly when the call reports
    // failure, so a text is neither replaced silently nor refused without a trace.
    QCOMPARE(b.bytes.contains("\xef\xbf\xbd"), !ok);
    TestTmpDir::checkOneEntry("vyrmavsscriptgenerator", ok ? 0 : 88,
                              QStringLiteral("generateScript"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("single.avs"));
    // The audio item, which carries both the text as its url and the dubbed track. The overloads
    // for a single item are tried on it.
    MediaInfo &single = hostile.items[1];
    // The generator call is the argument, so it has run by the time the file is read. All three
    // calls use the same path, and each result is checked before the next one replaces it.
    const auto check = [&](bool written) {
        QCOMPARE(written, ok);
        const QByteArray bytes = readFile(path);
        QVERIFY(!bytes.contains('\0'));
        QVERIFY(bytes.contains(ok ? text.toUtf8() : QByteArray("\xef\xbf\xbd")));
        TestTmpDir::checkOneEntry("vyrmavsscriptgenerator", ok ? 0 : 88,
                                  QStringLiteral("generateScript"));
    };
    Gen gen(nullptr);
    check(gen.generateScript(single, 0, 0, hostile.info, Gen::GEN_FULL, path, kCacheDir));
    check(gen.generateScript(single, path, kCacheDir));
    // The last overload takes an effect model of its own beside the item. This one holds a checked
    // audio effect, so that there is something to apply.
    VyrEffectModel echo;
    QVERIFY(readModel({{QStringLiteral("audioEffect"),
                        QJsonObject{{QStringLiteral("name"), QStringLiteral("Audio_Echo")},
                                    {QStringLiteral("checked"), true}}}},
                      echo));
    check(gen.generateScript(single, &echo, path, kCacheDir));
}

VYRM_TEST_MAIN(QGuiApplication, TestGenerator)

#include "tst_generator.moc"
