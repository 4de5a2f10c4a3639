// Single-media scripts: the segment, direct media and audio effect scripts.
#include "vyreffectitemdata.h"
#include "vyreffectmodel.h"
#include "vyrmavsscriptgenerator.h"
#include "vyrmavsscriptutils.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

namespace {
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The diagnostic log of this test program; TMPDIR is private to the run.
QString logPath()
{
    return QDir::tempPath() + QLatin1Char('/') +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QLatin1String(".1.log");
}

int logEntries()
{
    return readFile(logPath()).count(QLatin1String("vyrmavsscriptgenerator("));
}

// Compares two texts line by line so that a failure names the first
// differing line.
void compareLines(const QString &actual, const QString &expected)
{
    const QStringList a = actual.split(QLatin1Char('\n'));
    const QStringList e = expected.split(QLatin1Char('\n'));
    for (int i = 0; i < qMin(a.size(), e.size()); ++i) {
        if (a.at(i) != e.at(i)) {
            const QByteArray where = "line " + QByteArray::number(i + 1);
            QTest::qCompare(a.at(i), e.at(i), where.constData(), "expected", __FILE__, __LINE__);
            QFAIL(where.constData());
        }
    }
    QCOMPARE(a.size(), e.size());
    QCOMPARE(actual, expected); // the last line's line feed, too
}

void setParameters(VyrEffectItemData *item, const QVariantMap &parameters)
{
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        item->setData(it.key(), it.value());
}

MediaInfo mediaItem(const QVariantMap &properties)
{
    MediaInfo item;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        item.properties.insert(it.key(), it.value());
    return item;
}

const QString kCacheDir = QStringLiteral("/c");
const QString kAudioUrl = QStringLiteral("/m/song.mp3");
} // namespace

class TestSingleMedia : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void audioEffectLines_data();
    void audioEffectLines();
    void audioEffectSampleWidth_data();
    void audioEffectSampleWidth();
    void audioEffectTrack();
    void audioEffectRefused_data();
    void audioEffectRefused();
    void audioEffectSoxAcceptsCommand_data();
    void audioEffectSoxAcceptsCommand();

private:
    // Writes an audio effect script for an item of kAudioUrl; returns its text.
    QString audioEffectScript(const QVariantMap &properties, const QString &effectName,
                              const QVariantMap &parameters, bool *ok = nullptr);

    QTemporaryDir dir;
};

void TestSingleMedia::init()
{
    QFile::remove(logPath());
}

QString TestSingleMedia::audioEffectScript(const QVariantMap &properties, const QString &effectName,
                                           const QVariantMap &parameters, bool *ok)
{
    QVariantMap props = properties;
    props.insert(QStringLiteral("url"), kAudioUrl);
    MediaInfo item = mediaItem(props);
    VyrEffectModel model;
    VyrEffectItemData *effect = model.audioEffectItem();
    effect->effectName = effectName;
    effect->checkState = 2;
    setParameters(effect, parameters);
    const QString path = dir.filePath(QStringLiteral("audio.avs"));
    QFile::remove(path);
    VyrmAVSScriptGenerator generator(nullptr);
    const bool written = generator.generateScript(item, &model, path, kCacheDir);
    if (ok)
        *ok = written;
    return readFile(path);
}

void TestSingleMedia::audioEffectLines_data()
{
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("effectName");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("expected"); // the lines after the source line
    QTest::addColumn<int>("logged");

    const QString head = QStringLiteral("clip = clip.KillVideo()\n"
                                        "clip = AudioDub(blackness(fps = 25, fps_denominator = "
                                        "1).Loop(), clip)\n"
                                        "clip = clip.KillVideo()\n");
    const QString to32 = QStringLiteral("clip = clip.ConvertAudioTo32Bit()\n");
    const QString end = QStringLiteral("return clip");

    QTest::newRow("normalize 85 before the picture")
        << QVariantMap() << QStringLiteral("Audio_Normalize")
        << QVariantMap{{QStringLiteral("audio_normalize_maxLevel"), 85}}
        << QStringLiteral("clip = clip.KillVideo()\n"
                          "clip = clip.Normalize(0.85)\n"
                          "clip = AudioDub(blackness(fps = 25, fps_denominator = 1).Loop(), clip)\n"
                          "clip = clip.KillVideo()\n"
                          "return clip")
        << 0;
    QTest::newRow("normalize without level")
        << QVariantMap() << QStringLiteral("Audio_Normalize") << QVariantMap()
        << QStringLiteral("clip = clip.KillVideo()\n"
                          "clip = clip.Normalize(0.00)\n"
                          "clip = AudioDub(blackness(fps = 25, fps_denominator = 1).Loop(), clip)\n"
                          "clip = clip.KillVideo()\n"
                          "return clip")
        << 0;
    QTest::newRow("trim 1.5 and 2")
        << QVariantMap{{QStringLiteral("ss"), 1.5}, {QStringLiteral("t"), 2}}
        << QStringLiteral("Audio_Normalize")
        << QVariantMap{{QStringLiteral("audio_normalize_maxLevel"), 100}}
        << QStringLiteral("clip = clip.KillVideo()\n"
                          "clip = clip.Normalize(1.00)\n"
                          "clip = AudioDub(blackness(fps = 25, fps_denominator = 1).Loop(), clip)\n"
                          "clip = clip.Trim(37, 87)\n"
                          "clip = clip.KillVideo()\n"
                          "return clip")
        << 0;
    QTest::newRow("ss without t is not trimmed")
        << QVariantMap{{QStringLiteral("ss"), 1.5}} << QStringLiteral("Audio_Chorus")
        << QVariantMap{{QStringLiteral("audio_chorus_gainin"), 50},
                       {QStringLiteral("audio_chorus_gainout"), 50},
                       {QStringLiteral("audio_chorus_delay"), 50},
                       {QStringLiteral("audio_chorus_decay"), 50}}
        << head + to32 +
               QStringLiteral("clip = clip.SoxFilter(\"chorus 0.50 0.50 50.0 0.50 0.25 2.0 -t 60.0 "
                              "0.32 0.4 2.3 -t 40.0 0.3 0.3 1.3 -s\").ConvertAudioTo16Bit()\n") +
               end
        << 0;
    QTest::newRow("speed 100 is unchanged")
        << QVariantMap() << QStringLiteral("Audio_Speed")
        << QVariantMap{{QStringLiteral("audio_speed_factor"), 100}}
        << head + to32 +
               QStringLiteral("clip = clip.SoxFilter(\"speed 1.0\").ConvertAudioTo16Bit()\n") + end
        << 0;
    QTest::newRow("speed 150")
        << QVariantMap() << QStringLiteral("Audio_Speed")
        << QVariantMap{{QStringLiteral("audio_speed_factor"), 150}}
        << head + to32 +
               QStringLiteral("clip = clip.SoxFilter(\"speed 1.5\").ConvertAudioTo16Bit()\n") + end
        << 0;
    QTest::newRow("speed 0 keeps a ratio SoX takes")
        << QVariantMap() << QStringLiteral("Audio_Speed")
        << QVariantMap{{QStringLiteral("audio_speed_factor"), 0}}
        << head + to32 +
               QStringLiteral("clip = clip.SoxFilter(\"speed 0.1\").ConvertAudioTo16Bit()\n") + end
        << 0;
    QTest::newRow("fades with t 12, fade-out off")
        << QVariantMap{{QStringLiteral("t"), 12}} << QStringLiteral("Audio_Fade_Inout")
        << QVariantMap{{QStringLiteral("audio_fade_in_enable"), true},
                       {QStringLiteral("audio_fade_in"), 10},
                       {QStringLiteral("audio_fade_out_enable"), false},
                       {QStringLiteral("audio_fade_out"), 50}}
        << head + QStringLiteral("clip = clip.FadeIn(30)\nclip = clip.FadeOut(0)\n") + end << 0;
    QTest::newRow("fades without t")
        << QVariantMap() << QStringLiteral("Audio_Fade_Inout")
        << QVariantMap{{QStringLiteral("audio_fade_in_enable"), true},
                       {QStringLiteral("audio_fade_in"), 10},
                       {QStringLiteral("audio_fade_out_enable"), true},
                       {QStringLiteral("audio_fade_out"), 50}}
        << head + QStringLiteral("clip = clip.FadeIn(0)\nclip = clip.FadeOut(0)\n") + end << 0;
    QTest::newRow("fade-out 3 of 10 s")
        << QVariantMap{{QStringLiteral("t"), 10}} << QStringLiteral("Audio_Fade_Inout")
        << QVariantMap{{QStringLiteral("audio_fade_out_enable"), true},
                       {QStringLiteral("audio_fade_out"), 3}}
        << head + QStringLiteral("clip = clip.FadeIn(0)\nclip = clip.FadeOut(7)\n") + end << 0;
    QTest::newRow("low-pass")
        << QVariantMap() << QStringLiteral("Audio_BandPass")
        << QVariantMap{{QStringLiteral("audio_bandpass_type"), 0},
                       {QStringLiteral("audio_bandpass_requency"), 1000}}
        << head + to32 +
               QStringLiteral("clip = clip.SoxFilter(\"lowpass 1000\").ConvertAudioTo16Bit()\n") +
               end
        << 0;
    QTest::newRow("high-pass at 300")
        << QVariantMap() << QStringLiteral("Audio_BandPass")
        << QVariantMap{{QStringLiteral("audio_bandpass_type"), 1},
                       {QStringLiteral("audio_bandpass_requency"), 300}}
        << head + to32 +
               QStringLiteral("clip = clip.SoxFilter(\"highpass 300\").ConvertAudioTo16Bit()\n") +
               end
        << 0;
    QTest::newRow("band-pass")
        << QVariantMap() << QStringLiteral("Audio_BandPass")
        << QVariantMap{{QStringLiteral("audio_bandpass_type"), 2},
                       {QStringLiteral("audio_bandpass_requency"), 1000},
                       {QStringLiteral("audio_bandpass_steepness"), 50}}
        << head + to32 +
               QStringLiteral(
                   "clip = clip.SoxFilter(\"bandpass 1000 50\").ConvertAudioTo16Bit()\n") +
               end
        << 0;
    QTest::newRow("unknown band-pass type is logged")
        << QVariantMap() << QStringLiteral("Audio_BandPass")
        << QVariantMap{{QStringLiteral("audio_bandpass_type"), 3},
                       {QStringLiteral("audio_bandpass_requency"), 1000}}
        << head + to32 + end << 1;
    QTest::newRow("echo 80/90/1000/30")
        << QVariantMap() << QStringLiteral("Audio_Echo")
        << QVariantMap{{QStringLiteral("audio_echo_gainin"), 80},
                       {QStringLiteral("audio_echo_gainout"), 90},
                       {QStringLiteral("audio_echo_delay"), 1000},
                       {QStringLiteral("audio_echo_decay"), 30}}
        << head + to32 +
               QStringLiteral("clip = clip.SoxFilter(\"echo 0.80 0.90 1000.0 "
                              "0.30\").ConvertAudioTo16Bit()\n") +
               end
        << 0;
    QTest::newRow("echo without keys reads zeros")
        << QVariantMap() << QStringLiteral("Audio_Echo") << QVariantMap()
        << head + to32 +
               QStringLiteral(
                   "clip = clip.SoxFilter(\"echo 0.00 0.00 0.0 0.00\").ConvertAudioTo16Bit()\n") +
               end
        << 0;
    QTest::newRow("flanger delay 0, speed 5")
        << QVariantMap() << QStringLiteral("Audio_Flanger")
        << QVariantMap{{QStringLiteral("audio_flanger_gainin"), 50},
                       {QStringLiteral("audio_flanger_gainout"), 50},
                       {QStringLiteral("audio_flanger_delay"), 0},
                       {QStringLiteral("audio_flanger_decay"), 50},
                       {QStringLiteral("audio_flanger_speed"), 5}}
        << head + to32 +
               QStringLiteral("clip = clip.SoxFilter(\"flanger 0.50 0.50 0.1 0.50 0.10 "
                              "-t\").ConvertAudioTo16Bit()\n") +
               end
        << 0;
    QTest::newRow("flanger negative delay, speed 125")
        << QVariantMap() << QStringLiteral("Audio_Flanger")
        << QVariantMap{{QStringLiteral("audio_flanger_gainin"), 7},
                       {QStringLiteral("audio_flanger_gainout"), 125},
                       {QStringLiteral("audio_flanger_delay"), -4},
                       {QStringLiteral("audio_flanger_decay"), 50},
                       {QStringLiteral("audio_flanger_speed"), 125}}
        << head + to32 +
               QStringLiteral("clip = clip.SoxFilter(\"flanger 0.07 1.25 0.1 0.50 1.25 "
                              "-t\").ConvertAudioTo16Bit()\n") +
               end
        << 0;
    QTest::newRow("unknown effect is logged")
        << QVariantMap() << QStringLiteral("Audio_Reverb") << QVariantMap() << head + end << 1;
    QTest::newRow("effect name compared with case")
        << QVariantMap() << QStringLiteral("audio_echo") << QVariantMap() << head + end << 1;
}

void TestSingleMedia::audioEffectLines()
{
    QFETCH(QVariantMap, properties);
    QFETCH(QString, effectName);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, expected);
    QFETCH(int, logged);

    bool ok = false;
    const QString text = audioEffectScript(properties, effectName, parameters, &ok);
    QVERIFY(ok);
    const QString source =
        QStringLiteral("# Parse the media source. Only ffmpegSource() is used "
                       "for compatibility.\n"
                       "clip = FFAudioSource(\"") +
        kAudioUrl + QStringLiteral("\", track = -1, cachefile = \"") +
        VyrmAVSScriptGenerator::makeCacheFile(kCacheDir + QLatin1Char('/'), kAudioUrl) +
        QStringLiteral("\")\n");
    compareLines(text, source + expected);
    QCOMPARE(logEntries(), logged);
}

void TestSingleMedia::audioEffectSampleWidth_data()
{
    QTest::addColumn<QVariant>("sampleFormat");
    QTest::addColumn<QString>("width");
    QTest::newRow("s32p") << QVariant(QStringLiteral("s32p")) << QStringLiteral("32");
    QTest::newRow("s32") << QVariant(QStringLiteral("s32")) << QStringLiteral("32");
    QTest::newRow("fltp") << QVariant(QStringLiteral("fltp")) << QStringLiteral("16");
    QTest::newRow("S32 capital") << QVariant(QStringLiteral("S32")) << QStringLiteral("16");
    QTest::newRow("s16") << QVariant(QStringLiteral("s16")) << QStringLiteral("16");
    QTest::newRow("absent") << QVariant() << QStringLiteral("16");
}

void TestSingleMedia::audioEffectSampleWidth()
{
    QFETCH(QVariant, sampleFormat);
    QFETCH(QString, width);
    QVariantMap properties;
    if (sampleFormat.isValid())
        properties.insert(QStringLiteral("sample_fmt"), sampleFormat);
    const QString text = audioEffectScript(properties, QStringLiteral("Audio_BandPass"),
                                           {{QStringLiteral("audio_bandpass_type"), 1},
                                            {QStringLiteral("audio_bandpass_requency"), 300}});
    QVERIFY2(text.contains(QStringLiteral("\").ConvertAudioTo") + width +
                           QStringLiteral("Bit()\nreturn clip")),
             qPrintable(text));
}

void TestSingleMedia::audioEffectTrack()
{
    const QString text = audioEffectScript({{QStringLiteral("trackid"), 2}},
                                           QStringLiteral("Audio_Normalize"), QVariantMap());
    QVERIFY2(text.contains(QStringLiteral("\", track = 2, cachefile = ")), qPrintable(text));
}

void TestSingleMedia::audioEffectRefused_data()
{
    QTest::addColumn<bool>("withModel");
    QTest::addColumn<bool>("withEffect");
    QTest::addColumn<bool>("openable");
    QTest::newRow("no model") << false << false << true;
    QTest::newRow("no effect item") << true << false << true;
    QTest::newRow("script file cannot be opened") << true << true << false;
}

void TestSingleMedia::audioEffectRefused()
{
    QFETCH(bool, withModel);
    QFETCH(bool, withEffect);
    QFETCH(bool, openable);
    MediaInfo item = mediaItem({{QStringLiteral("url"), kAudioUrl}});
    VyrEffectModel model;
    if (withEffect)
        model.audioEffectItem()->effectName = QStringLiteral("Audio_Normalize");
    const QString path = openable ? dir.filePath(QStringLiteral("refused.avs"))
                                  : dir.filePath(QStringLiteral("no/such/dir/refused.avs"));
    QFile::remove(path);
    VyrmAVSScriptGenerator generator(nullptr);
    QVERIFY(!generator.generateScript(item, withModel ? &model : nullptr, path, kCacheDir));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(logEntries(), 1);
}

void TestSingleMedia::audioEffectSoxAcceptsCommand_data()
{
    QTest::addColumn<QString>("effectName");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("command");

    // The declared default values of every effect and the ends of their ranges.
    QTest::newRow("speed default")
        << QStringLiteral("Audio_Speed") << QVariantMap{{QStringLiteral("audio_speed_factor"), 100}}
        << QStringLiteral("speed 1.0");
    QTest::newRow("speed 0") << QStringLiteral("Audio_Speed")
                             << QVariantMap{{QStringLiteral("audio_speed_factor"), 0}}
                             << QStringLiteral("speed 0.1");
    QTest::newRow("speed 200") << QStringLiteral("Audio_Speed")
                               << QVariantMap{{QStringLiteral("audio_speed_factor"), 200}}
                               << QStringLiteral("speed 2.0");
    QTest::newRow("low-pass default")
        << QStringLiteral("Audio_BandPass")
        << QVariantMap{{QStringLiteral("audio_bandpass_type"), 0},
                       {QStringLiteral("audio_bandpass_requency"), 1000},
                       {QStringLiteral("audio_bandpass_steepness"), 50}}
        << QStringLiteral("lowpass 1000");
    QTest::newRow("high-pass 300") << QStringLiteral("Audio_BandPass")
                                   << QVariantMap{{QStringLiteral("audio_bandpass_type"), 1},
                                                  {QStringLiteral("audio_bandpass_requency"), 300}}
                                   << QStringLiteral("highpass 300");
    QTest::newRow("band-pass default")
        << QStringLiteral("Audio_BandPass")
        << QVariantMap{{QStringLiteral("audio_bandpass_type"), 2},
                       {QStringLiteral("audio_bandpass_requency"), 1000},
                       {QStringLiteral("audio_bandpass_steepness"), 50}}
        << QStringLiteral("bandpass 1000 50");
    QTest::newRow("echo default") << QStringLiteral("Audio_Echo")
                                  << QVariantMap{{QStringLiteral("audio_echo_gainin"), 50},
                                                 {QStringLiteral("audio_echo_gainout"), 50},
                                                 {QStringLiteral("audio_echo_delay"), 50},
                                                 {QStringLiteral("audio_echo_decay"), 50}}
                                  << QStringLiteral("echo 0.50 0.50 50.0 0.50");
    QTest::newRow("echo 80/90/1000/30") << QStringLiteral("Audio_Echo")
                                        << QVariantMap{{QStringLiteral("audio_echo_gainin"), 80},
                                                       {QStringLiteral("audio_echo_gainout"), 90},
                                                       {QStringLiteral("audio_echo_delay"), 1000},
                                                       {QStringLiteral("audio_echo_decay"), 30}}
                                        << QStringLiteral("echo 0.80 0.90 1000.0 0.30");
    QTest::newRow("chorus default")
        << QStringLiteral("Audio_Chorus")
        << QVariantMap{{QStringLiteral("audio_chorus_gainin"), 50},
                       {QStringLiteral("audio_chorus_gainout"), 50},
                       {QStringLiteral("audio_chorus_delay"), 50},
                       {QStringLiteral("audio_chorus_decay"), 50}}
        << QStringLiteral(
               "chorus 0.50 0.50 50.0 0.50 0.25 2.0 -t 60.0 0.32 0.4 2.3 -t 40.0 0.3 0.3 1.3 -s");
    QTest::newRow("flanger default") << QStringLiteral("Audio_Flanger")
                                     << QVariantMap{{QStringLiteral("audio_flanger_gainin"), 50},
                                                    {QStringLiteral("audio_flanger_gainout"), 50},
                                                    {QStringLiteral("audio_flanger_delay"), 3},
                                                    {QStringLiteral("audio_flanger_decay"), 50},
                                                    {QStringLiteral("audio_flanger_speed"), 50}}
                                     << QStringLiteral("flanger 0.50 0.50 3.0 0.50 0.50 -t");
    QTest::newRow("flanger delay 0, speed 5")
        << QStringLiteral("Audio_Flanger")
        << QVariantMap{{QStringLiteral("audio_flanger_gainin"), 50},
                       {QStringLiteral("audio_flanger_gainout"), 50},
                       {QStringLiteral("audio_flanger_delay"), 0},
                       {QStringLiteral("audio_flanger_decay"), 50},
                       {QStringLiteral("audio_flanger_speed"), 5}}
        << QStringLiteral("flanger 0.50 0.50 0.1 0.50 0.10 -t");
}

void TestSingleMedia::audioEffectSoxAcceptsCommand()
{
    QFETCH(QString, effectName);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, command);

    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    QVERIFY2(!sox.isEmpty(), "sox is installed by scripts/setup");

    const QString text = audioEffectScript(QVariantMap(), effectName, parameters);
    static const QRegularExpression soxFilter(QStringLiteral("SoxFilter\\(\"([^\"]*)\"\\)"));
    const QRegularExpressionMatch match = soxFilter.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    QCOMPARE(match.captured(1), command);

    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    if (!QFile::exists(tone)) {
        QCOMPARE(QProcess::execute(
                     sox, {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                           QStringLiteral("-c"), QStringLiteral("2"), tone, QStringLiteral("synth"),
                           QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")}),
                 0);
    }
    QProcess run;
    run.start(sox,
              QStringList{QStringLiteral("-q"), tone, dir.filePath(QStringLiteral("out.wav"))} +
                  command.split(QLatin1Char(' ')));
    QVERIFY(run.waitForFinished(30000));
    const QByteArray errors = run.readAllStandardError();
    if (effectName == QLatin1String("Audio_Flanger"))
        QEXPECT_FAIL("",
                     "the flanger command keeps the script host's own SoX syntax (gain-in "
                     "gain-out delay decay speed -t), which SoX 14 replaced",
                     Continue);
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
             errors.left(200).constData());
}

int main(int argc, char **argv)
{
    // A private temporary directory, so that the diagnostic log is our own.
    QByteArray tmp = QDir::tempPath().toLocal8Bit() + "/tst_singlemedia-XXXXXX";
    if (!mkdtemp(tmp.data()))
        return 1;
    qputenv("TMPDIR", tmp);
    int result = 0;
    {
        QCoreApplication app(argc, argv);
        TestSingleMedia test;
        result = QTest::qExec(&test, argc, argv);
    }
    QDir(QString::fromLocal8Bit(tmp)).removeRecursively();
    return result;
}

#include "tst_singlemedia.moc"
