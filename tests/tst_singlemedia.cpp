// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Single-media scripts: the segment, direct media and audio effect scripts.
#include "testsupport.h"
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

namespace {
// Scripts are read back as UTF-8 text. The refusal tests rely on a script that was never written
// reading as an empty string here.
QString readText(const QString &path)
{
    return QString::fromUtf8(readFile(path));
}

// Adds up the entries logged under the two function names whose counts these tests compare. An
// entry logged under another name is not counted, which is why directDvdParameterName asks for
// "processMediaItem" separately.
int logEntries()
{
    return TestTmpDir::entries("generateScript") + TestTmpDir::entries("endScript");
}

// Compares two texts line by line, naming the first differing line; the
// last line's line feed counts as well.
#define COMPARE_TEXT(actual, expected)                                                             \
    COMPARE_LINES(QString(actual).split(QLatin1Char('\n')),                                        \
                  QString(expected).split(QLatin1Char('\n')))

// Builds the item straight from a property map, so a key a row leaves out is really absent from
// the item. Many rows depend on that difference between an absent key and a key set to 0 or false.
MediaInfo mediaItem(const QVariantMap &properties)
{
    MediaInfo item;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        item.properties.insert(it.key(), it.value());
    return item;
}

// Passed to the generator without a closing slash, while the expected texts call makeCacheFile
// with kCacheDir plus "/". The generator therefore has to put the separator in itself for the
// paths to agree. Only script text is compared, so the folder need not exist.
const QString kCacheDir = QStringLiteral("/c");
const QString kAudioUrl = QStringLiteral("/m/song.mp3");
} // namespace

// Checks three script writers by comparing their output as text, then runs the command-line tool
// for the same three kinds. Private helpers each write one script into the shared temporary folder
// and hand back its text and the generator's result. The test slots compare that text with the
// rows of their tables and usually count log entries too, because several odd inputs still give a
// script and show only in the log.
class TestSingleMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so a row starts
    // with its own empty log.
    void init();

    // A slot whose name ends in _data fills the table for the slot of the same name without that
    // ending, which then runs once per row. The column names and types given to addColumn must
    // match the QFETCH lines exactly, or the row stops at run time.
    void audioEffectLines_data();
    void audioEffectLines();
    void audioEffectSampleWidth_data();
    void audioEffectSampleWidth();
    void audioEffectTrack();
    void audioEffectRefused_data();
    void audioEffectRefused();
    void audioEffectSoxAcceptsCommand_data();
    void audioEffectSoxAcceptsCommand();

    void segmentTrim_data();
    void segmentTrim();
    void segmentRefused_data();
    void segmentRefused();
    void segmentSource_data();
    void segmentSource();
    void segmentEnding_data();
    void segmentEnding();
    void segmentKeepsSourceNumbers();
    void segmentCannotOpen();

    void directScript_data();
    void directScript();
    void directCannotOpen();
    void directDvdParameterName();

    void commands_data();
    void commands();
    void commandHelp_data();
    void commandHelp();

private:
    // The kind is an int rather than the enum so that a row can ask for a value that has no
    // enumerator. The result is optional: pass ok to learn what the generator returned.
    QString segmentScript(const QVariantMap &properties, double headMs, double tailMs,
                          const VideoAudioInfo &info, int type, bool *ok = nullptr);
    // Takes the item itself rather than a property map, because callers also set members that are
    // not properties, such as effectModel and dvdParams.
    QString directScript(MediaInfo &item, bool *ok = nullptr);

    // Writes an audio effect script for an item of kAudioUrl; returns its text.
    QString audioEffectScript(const QVariantMap &properties, const QString &effectName,
                              const QVariantMap &parameters, bool *ok = nullptr);

    // Lives as long as the test object, so files stay from one row to the next. Script helpers
    // must therefore remove their old file first, while the SoX test uses this to make its tone
    // only once. The folder goes away with the object.
    QTemporaryDir dir;
};

void TestSingleMedia::init()
{
    // The tests compare absolute entry counts such as 0, 1 or 2. Entries left from an earlier row
    // would be added to them and make the wrong row fail.
    TestTmpDir::clearLogs();
}

QString TestSingleMedia::audioEffectScript(const QVariantMap &properties, const QString &effectName,
                                           const QVariantMap &parameters, bool *ok)
{
    // A copy, because the url is put in below. A url given by the caller is replaced by kAudioUrl,
    // the one that the expected source line names.
    QVariantMap props = properties;
    props.insert(QStringLiteral("url"), kAudioUrl);
    MediaInfo item = mediaItem(props);
    VyrEffectModel model;
    // The effect goes through the JSON reader instead of being set on the model by hand, so the
    // parameter values arrive as they would from a project. An empty parameter map gives an empty
    // "data" object, which the rows without keys use.
    const QJsonObject effect{{QStringLiteral("name"), effectName},
                             {QStringLiteral("checked"), true},
                             {QStringLiteral("data"), QJsonObject::fromVariantMap(parameters)}};
    // A fixture that cannot be read ends the whole run with qFatal. QVERIFY is no choice here,
    // since it returns without a value and this function has to return a string.
    QString error;
    if (!readModel({{QStringLiteral("audioEffect"), effect}}, model, &error))
        qFatal("fixture: %s", qPrintable(error));
    const QString path = dir.filePath(QStringLiteral("audio.avs"));
    // Without this a generator that wrote nothing would leave the script of the previous row in
    // place, and the text read below would be the wrong one.
    QFile::remove(path);
    VyrmAVSScriptGenerator generator(nullptr);
    // The four-argument form with an effect model writes the audio effect script. The segment and
    // direct helpers reach their own scripts through other overloads of the same name.
    const bool written = generator.generateScript(item, &model, path, kCacheDir);
    if (ok)
        *ok = written;
    return readText(path);
}

// Each row gives the script text after the source line, together with the number of log entries.
// Percent-like parameters are divided by 100 and written with two decimals, delays are written
// unscaled with one decimal, and lengths in seconds are turned into frames at 25 frames per
// second.
void TestSingleMedia::audioEffectLines_data()
{
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("effectName");
    QTest::addColumn<QVariantMap>("parameters");
    // The source line is the same in each row, so audioEffectLines puts it in front.
    QTest::addColumn<QString>("expected"); // the lines after the source line
    QTest::addColumn<int>("logged");

    // The sound is dubbed onto an endless black picture of 25 frames per second, which gives the
    // script frames to count in, and the picture is dropped again at the end. Rows with a trim or
    // with Normalize cannot use this block, because their extra lines stand inside it.
    const QString head = QStringLiteral("clip = clip.KillVideo()\n"
                                        "clip = AudioDub(blackness(fps = 25, fps_denominator = "
                                        "1).Loop(), clip)\n"
                                        "clip = clip.KillVideo()\n");
    // Expected ahead of the SoX effects only. The fade rows and the unknown effect names go
    // without it, so it must not be merged into head.
    const QString to32 = QStringLiteral("clip = clip.ConvertAudioTo32Bit()\n");
    // There is no line feed after the last line here, unlike the segment scripts, which end in
    // "return final\n". COMPARE_TEXT notices the difference.
    const QString end = QStringLiteral("return clip");

    // 85 / 100 gives 0.85. Normalize has to come before AudioDub, whereas the other effects follow
    // the whole dubbing block.
    QTest::newRow("normalize 85 before the picture")
        << QVariantMap() << QStringLiteral("Audio_Normalize")
        << QVariantMap{{QStringLiteral("audio_normalize_maxLevel"), 85}}
        << QStringLiteral("clip = clip.KillVideo()\n"
                          "clip = clip.Normalize(0.85)\n"
                          "clip = AudioDub(blackness(fps = 25, fps_denominator = 1).Loop(), clip)\n"
                          "clip = clip.KillVideo()\n"
                          "return clip")
        << 0;
    // A missing level reads as 0 and is written as 0.00. It is not treated as an error, so the log
    // stays empty.
    QTest::newRow("normalize without level")
        << QVariantMap() << QStringLiteral("Audio_Normalize") << QVariantMap()
        << QStringLiteral("clip = clip.KillVideo()\n"
                          "clip = clip.Normalize(0.00)\n"
                          "clip = AudioDub(blackness(fps = 25, fps_denominator = 1).Loop(), clip)\n"
                          "clip = clip.KillVideo()\n"
                          "return clip")
        << 0;
    // At 25 frames per second the start is 1.5 x 25 = 37.5, cut down to 37, and the length is 2 x
    // 25 = 50. The trim stands between the dub and the last KillVideo because it counts frames and
    // needs the black picture for that.
    QTest::newRow("trim 1.5 and 2")
        << QVariantMap{{QStringLiteral("ss"), 1.5}, {QStringLiteral("t"), 2}}
        << QStringLiteral("Audio_Normalize")
        << QVariantMap{{QStringLiteral("audio_normalize_maxLevel"), 100}}
        << QStringLiteral("clip = clip.KillVideo()\n"
                          "clip = clip.Normalize(1.00)\n"
                          "clip = AudioDub(blackness(fps = 25, fps_denominator = 1).Loop(), clip)\n"
                          "clip = clip.Trim(37, length=50)\n"
                          "clip = clip.KillVideo()\n"
                          "return clip")
        << 0;
    // Under one frame long: one frame, not the whole sound (Trim(0, 0)).
    QTest::newRow("trim 0 and 0.01: one frame")
        << QVariantMap{{QStringLiteral("ss"), 0}, {QStringLiteral("t"), 0.01}}
        << QStringLiteral("Audio_Normalize")
        << QVariantMap{{QStringLiteral("audio_normalize_maxLevel"), 100}}
        << QStringLiteral("clip = clip.KillVideo()\n"
                          "clip = clip.Normalize(1.00)\n"
                          "clip = AudioDub(blackness(fps = 25, fps_denominator = 1).Loop(), clip)\n"
                          "clip = clip.Trim(0, length=1)\n"
                          "clip = clip.KillVideo()\n"
                          "return clip")
        << 0;
    // A start alone gives no Trim line at all; the length "t" is needed as well. The row also pins
    // the chorus command: the first four numbers come from the parameters (50 / 100 = 0.50, delay
    // 50.0, decay 0.50), and the rest is fixed text.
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
    // 100 / 100 is written with one decimal as 1.0. The effect is still written out although it
    // changes nothing.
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
    // 0 / 100 would give a speed of 0, so the ratio is held at 0.1 or more.
    QTest::newRow("speed 0 keeps a ratio SoX takes")
        << QVariantMap() << QStringLiteral("Audio_Speed")
        << QVariantMap{{QStringLiteral("audio_speed_factor"), 0}}
        << head + to32 +
               QStringLiteral("clip = clip.SoxFilter(\"speed 0.1\").ConvertAudioTo16Bit()\n") + end
        << 0;
    // The fade values act as percentages of the length: 12 s x 25 is 300 frames, and 10 percent of
    // that is 30. The fade-out has a value of 50 but is switched off, so it is written as 0 frames
    // rather than left out.
    QTest::newRow("fades with t 12, fade-out off")
        << QVariantMap{{QStringLiteral("t"), 12}} << QStringLiteral("Audio_Fade_Inout")
        << QVariantMap{{QStringLiteral("audio_fade_in_enable"), true},
                       {QStringLiteral("audio_fade_in"), 10},
                       {QStringLiteral("audio_fade_out_enable"), false},
                       {QStringLiteral("audio_fade_out"), 50}}
        << head + QStringLiteral("clip = clip.FadeIn0(30)\nclip = clip.FadeOut0(0)\n") + end << 0;
    // Without "t" there is no length to take a percentage of. Both fades come out as 0 frames
    // although both are switched on.
    QTest::newRow("fades without t")
        << QVariantMap() << QStringLiteral("Audio_Fade_Inout")
        << QVariantMap{{QStringLiteral("audio_fade_in_enable"), true},
                       {QStringLiteral("audio_fade_in"), 10},
                       {QStringLiteral("audio_fade_out_enable"), true},
                       {QStringLiteral("audio_fade_out"), 50}}
        << head + QStringLiteral("clip = clip.FadeIn0(0)\nclip = clip.FadeOut0(0)\n") + end << 0;
    // 10 s x 25 is 250 frames, and 3 percent of that is 7.5, cut down to 7. The fade-in keys are
    // absent, which counts as switched off.
    QTest::newRow("fade-out 3 of 10 s")
        << QVariantMap{{QStringLiteral("t"), 10}} << QStringLiteral("Audio_Fade_Inout")
        << QVariantMap{{QStringLiteral("audio_fade_out_enable"), true},
                       {QStringLiteral("audio_fade_out"), 3}}
        << head + QStringLiteral("clip = clip.FadeIn0(0)\nclip = clip.FadeOut0(7)\n") + end << 0;
    // The key is spelled "audio_bandpass_requency" throughout these tables. It has to match the
    // spelling the generator looks up, since a key that is not found simply reads as 0.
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
    // Only type 2 writes the steepness as a second number, and it goes in unscaled: 50 stays 50.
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
    // The conversion to 32 bit is written before the type is looked at, so it remains, but no
    // filter and no conversion back follow. The generator still reports success; the log entry is
    // the only sign.
    QTest::newRow("unknown band-pass type is logged")
        << QVariantMap() << QStringLiteral("Audio_BandPass")
        << QVariantMap{{QStringLiteral("audio_bandpass_type"), 3},
                       {QStringLiteral("audio_bandpass_requency"), 1000}}
        << head + to32 + end << 1;
    // Gains and decay are divided by 100, so 80, 90 and 30 become 0.80, 0.90 and 0.30. The delay
    // is a plain number and only gains a decimal: 1000 becomes 1000.0.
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
    // Absent keys read as 0 without a log entry. Unlike the flanger's, this delay has no lower
    // limit and is written as 0.0.
    QTest::newRow("echo without keys reads zeros")
        << QVariantMap() << QStringLiteral("Audio_Echo") << QVariantMap()
        << head + to32 +
               QStringLiteral(
                   "clip = clip.SoxFilter(\"echo 0.00 0.00 0.0 0.00\").ConvertAudioTo16Bit()\n") +
               end
        << 0;
    // Two lower limits show here. The delay of 0 is raised to 0.1, and the speed 5 / 100 = 0.05 is
    // raised to 0.10.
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
    // The delay limit also catches values below zero: -4 becomes 0.1. There is no upper limit at
    // 1, so a gain or speed of 125 is written as 1.25.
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
    // An unknown name adds nothing between the dubbing block and the return, not even the 32-bit
    // conversion. The script is still written and reported as a success, with one log entry.
    QTest::newRow("unknown effect is logged")
        << QVariantMap() << QStringLiteral("Audio_Reverb") << QVariantMap() << head + end << 1;
    // "audio_echo" is not taken for "Audio_Echo" and ends up like an unknown effect.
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

    // Starts as false, so the check below passes only if the generator reported success. That
    // includes the rows that log an entry: an unknown effect or type does not make the call fail.
    bool ok = false;
    const QString text = audioEffectScript(properties, effectName, parameters, &ok);
    QVERIFY(ok);
    // The items here have no "trackid", which gives track -1. The index file name comes from the
    // same makeCacheFile the generator offers, so the test checks that the right folder and url go
    // into it, not how the name is formed.
    const QString source =
        QStringLiteral("# Parse the media source. Only ffmpegSource() is used "
                       "for compatibility.\n"
                       "clip = FFAudioSource(\"") +
        kAudioUrl + QStringLiteral("\", track = -1, cachefile = \"") +
        VyrmAVSScriptGenerator::makeCacheFile(kCacheDir + QLatin1Char('/'), kAudioUrl) +
        QStringLiteral("\")\n");
    COMPARE_TEXT(text, source + expected);
    QCOMPARE(logEntries(), logged);
}

// Only the exact names "s32" and "s32p" keep 32 bits after the filter. Other formats, including
// the float format "fltp" and a capital "S32", go back to 16.
void TestSingleMedia::audioEffectSampleWidth_data()
{
    QTest::addColumn<QVariant>("sampleFormat");
    QTest::addColumn<QString>("width");
    QTest::newRow("s32p") << QVariant(QStringLiteral("s32p")) << QStringLiteral("32");
    QTest::newRow("s32") << QVariant(QStringLiteral("s32")) << QStringLiteral("32");
    QTest::newRow("fltp") << QVariant(QStringLiteral("fltp")) << QStringLiteral("16");
    QTest::newRow("S32 capital") << QVariant(QStringLiteral("S32")) << QStringLiteral("16");
    QTest::newRow("s16") << QVariant(QStringLiteral("s16")) << QStringLiteral("16");
    // An invalid QVariant stands for an item that has no "sample_fmt" key at all; the test then
    // does not insert one.
    QTest::newRow("absent") << QVariant() << QStringLiteral("16");
}

void TestSingleMedia::audioEffectSampleWidth()
{
    QFETCH(QVariant, sampleFormat);
    QFETCH(QString, width);
    QVariantMap properties;
    if (sampleFormat.isValid())
        properties.insert(QStringLiteral("sample_fmt"), sampleFormat);
    // The high-pass filter is used because it is one of the SoX effects, which end by converting
    // back from 32 bits. A fade or Normalize script has no such line to look at.
    const QString text = audioEffectScript(properties, QStringLiteral("Audio_BandPass"),
                                           {{QStringLiteral("audio_bandpass_type"), 1},
                                            {QStringLiteral("audio_bandpass_requency"), 300}});
    // The text searched for begins with the quote and bracket that close SoxFilter. This keeps the
    // earlier line "clip.ConvertAudioTo32Bit()" from matching, which would otherwise let a wrong
    // final width pass in the 32-bit rows.
    QVERIFY2(text.contains(QStringLiteral("\").ConvertAudioTo") + width +
                           QStringLiteral("Bit()\nreturn clip")),
             qPrintable(text));
}

void TestSingleMedia::audioEffectTrack()
{
    // The item's "trackid" replaces the -1 that the other audio scripts carry. The search text
    // starts at the quote that closes the url, so it can only match the source line.
    const QString text = audioEffectScript({{QStringLiteral("trackid"), 2}},
                                           QStringLiteral("Audio_Normalize"), QVariantMap());
    QVERIFY2(text.contains(QStringLiteral("\", track = 2, cachefile = ")), qPrintable(text));
}

// Three separate reasons to refuse. The last row has both a model and an effect, so only the path
// can be at fault there.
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
    // The name alone is enough to get past the check for an effect; no parameters are needed,
    // because the call is meant to fail later, on opening the file.
    if (withEffect)
        model.audioEffectItem()->effectName = QStringLiteral("Audio_Normalize");
    // The folders "no/such/dir" are never made, so opening the file has to fail. The later check
    // that the path does not exist also shows that nothing created them.
    const QString path = openable ? dir.filePath(QStringLiteral("refused.avs"))
                                  : dir.filePath(QStringLiteral("no/such/dir/refused.avs"));
    QFile::remove(path);
    VyrmAVSScriptGenerator generator(nullptr);
    QVERIFY(!generator.generateScript(item, withModel ? &model : nullptr, path, kCacheDir));
    // A refusal must leave no empty script behind, so the model and the effect have to be checked
    // before the file is opened, or the file removed again.
    QVERIFY(!QFile::exists(path));
    // One entry for each refusal: a cause must be logged, and not a second time further up.
    QCOMPARE(logEntries(), 1);
}

// Each row names the SoX command expected in the script. The test first finds that command in the
// script and then runs it, which proves that SoX takes the written form and not just that the text
// is stable.
void TestSingleMedia::audioEffectSoxAcceptsCommand_data()
{
    QTest::addColumn<QString>("effectName");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("command");

    // The declared default values of every effect and the ends of their ranges.
    QTest::newRow("speed default")
        << QStringLiteral("Audio_Speed") << QVariantMap{{QStringLiteral("audio_speed_factor"), 100}}
        << QStringLiteral("speed 1.0");
    // The lower end of the range. The written 0.1 matters here because a speed of 0 is not one SoX
    // can play.
    QTest::newRow("speed 0") << QStringLiteral("Audio_Speed")
                             << QVariantMap{{QStringLiteral("audio_speed_factor"), 0}}
                             << QStringLiteral("speed 0.1");
    QTest::newRow("speed 200") << QStringLiteral("Audio_Speed")
                               << QVariantMap{{QStringLiteral("audio_speed_factor"), 200}}
                               << QStringLiteral("speed 2.0");
    // The steepness is set but must not appear: the low-pass command carries the frequency alone.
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
    // A delay of 3 is above the lower limit and stays 3.0, and 50 / 100 gives a speed of 0.50.
    // Compare the next row, where both limits apply.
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
    // A missing SoX fails the test instead of skipping it, so a machine without it cannot pass
    // unnoticed.
    QVERIFY2(!sox.isEmpty(), "sox is installed by scripts/setup");

    const QString text = audioEffectScript(QVariantMap(), effectName, parameters);
    // The group captures what stands between the quotes of SoxFilter. The pattern is static so
    // that it is compiled once and not for each row.
    static const QRegularExpression soxFilter(QStringLiteral("SoxFilter\\(\"([^\"]*)\"\\)"));
    const QRegularExpressionMatch match = soxFilter.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    // This must hold before SoX is run, because the run below uses the expected command and not
    // the captured one. Once they are equal, the two are the same thing.
    QCOMPARE(match.captured(1), command);

    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    // The tone is made on the first row and then reused from the shared folder. It is one second
    // of a 440 Hz sine wave in stereo at 48000 Hz, with -n standing for no input file.
    if (!QFile::exists(tone)) {
        QCOMPARE(runProgram(
                     sox, {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                           QStringLiteral("-c"), QStringLiteral("2"), tone, QStringLiteral("synth"),
                           QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")})
                     .exitCode,
                 0);
    }
    // SoX expects the effect after the output file, so the command goes last. It contains no
    // quoted words, so splitting it at blanks gives the right arguments: "speed 1.0" becomes
    // "speed" and "1.0".
    const ProgramRun run = runProgram(
        sox, QStringList{QStringLiteral("-q"), tone, dir.filePath(QStringLiteral("out.wav"))} +
                 command.split(QLatin1Char(' ')));
    const QByteArray &errors = run.err;
    // The expected failure applies to the next check only, so it has to stay directly in front of
    // it. If SoX ever accepted a flanger command, Qt Test would report an unexpected pass, which
    // also fails the row.
    if (effectName == QLatin1String("Audio_Flanger"))
        QEXPECT_FAIL("",
                     "the flanger command keeps the script host's own SoX syntax (gain-in "
                     "gain-out delay decay speed -t), which SoX 14 replaced",
                     Continue);
    // SoX's own message, limited to 200 bytes, becomes the failure text.
    QVERIFY2(run.exitCode == 0, errors.left(200).constData());
}

// Segment scripts.

QString TestSingleMedia::segmentScript(const QVariantMap &properties, double headMs, double tailMs,
                                       const VideoAudioInfo &info, int type, bool *ok)
{
    MediaInfo item = mediaItem(properties);
    // The caller's settings are a const reference, so the generator gets a copy of its own to work
    // on.
    VideoAudioInfo settings = info;
    const QString path = dir.filePath(QStringLiteral("segment.avs"));
    // The refusal rows expect an empty text, which would not be seen if an earlier row's script
    // were still lying here.
    QFile::remove(path);
    VyrmAVSScriptGenerator generator(nullptr);
    // The cast lets a number without an enumerator through to the generator, as the "unknown kind
    // 5" row needs.
    const bool written = generator.generateScript(
        item, headMs, tailMs, settings, VyrmAVSScriptGenerator::GEN_TYPE(type), path, kCacheDir);
    if (ok)
        *ok = written;
    return readText(path);
}

// Start and length are worked out from the item's "ss" and "t" in seconds, less the head and tail
// in milliseconds, and then turned into frames at the given rate. The head moves the start and
// shortens the length; the tail only shortens.
void TestSingleMedia::segmentTrim_data()
{
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<double>("headMs");
    QTest::addColumn<double>("tailMs");
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<QString>("trim");

    const QString url = QStringLiteral("url");
    const QString type = QStringLiteral("type");
    const QString video = QStringLiteral("video");
    // The start is 10 + 0.5 = 10.5 s, or 262.5 frames, written as 262. What is left is 4 - 0.5 - 1
    // = 2.5 s, or 62.5 frames, written as 63. Together they end at frame 325, which is exactly 13
    // s, so no frame is lost at the end.
    QTest::newRow("10/4 s less 500/1000 ms at 25")
        << QVariantMap{{url, QStringLiteral("/m/a.mp4")},
                       {type, video},
                       {QStringLiteral("ss"), 10},
                       {QStringLiteral("t"), 4}}
        << 500.0 << 1000.0 << 25.0 << QStringLiteral("clip = clip.Trim(262, length=63)");
    QTest::newRow("2/3 s at 30") << QVariantMap{{url, QStringLiteral("/m/a.mp4")},
                                                {type, video},
                                                {QStringLiteral("ss"), 2},
                                                {QStringLiteral("t"), 3}}
                                 << 0.0 << 0.0 << 30.0
                                 << QStringLiteral("clip = clip.Trim(60, length=90)");
    // In AviSynth, Trim(0, 0) means from the first frame to the last, so the whole clip is kept.
    // This is also why a very short length must never be written in that form.
    QTest::newRow("no ss and t") << QVariantMap{{url, QStringLiteral("/m/a.mp4")}, {type, video}}
                                 << 0.0 << 0.0 << 25.0 << QStringLiteral("clip = clip.Trim(0, 0)");
    // A length under one frame plays one frame, not the whole item.
    QTest::newRow("0/0.01 s at 25: one frame")
        << QVariantMap{{url, QStringLiteral("/m/a.mp4")},
                       {type, video},
                       {QStringLiteral("ss"), 0},
                       {QStringLiteral("t"), 0.01}}
        << 0.0 << 0.0 << 25.0 << QStringLiteral("clip = clip.Trim(0, length=1)");
    // Without "t" the item's end is the script's to know: the tail comes off
    // its frame count (and an Assert stops a script that has nothing left).
    QTest::newRow("2 s less 500/1000 ms without t at 25")
        << QVariantMap{{url, QStringLiteral("/m/a.mp4")}, {type, video}, {QStringLiteral("ss"), 2}}
        << 500.0 << 1000.0 << 25.0
        << QStringLiteral("clip = clip.Trim(62, length=clip.FrameCount - 87)");
    // 10 x 29.97 is 299.7 frames, written as 300. Cutting the fraction off would give 299 and end
    // the picture a frame early.
    QTest::newRow("image, 0/10 s at 29.97")
        << QVariantMap{{url, QStringLiteral("/m/a.png")},
                       {type, QStringLiteral("image")},
                       {QStringLiteral("ss"), 0},
                       {QStringLiteral("t"), 10}}
        << 0.0 << 0.0 << 29.97 << QStringLiteral("clip = clip.Trim(0, length=300)");
}

void TestSingleMedia::segmentRefused_data()
{
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<double>("headMs");
    QTest::addColumn<double>("tailMs");
    QTest::addColumn<double>("frameRate");
    // Plays from 1 s to 3 s, so head and tail together must stay below 2000 ms for anything to be
    // left.
    const QVariantMap used{{QStringLiteral("url"), QStringLiteral("/m/a.mp4")},
                           {QStringLiteral("type"), QStringLiteral("video")},
                           {QStringLiteral("ss"), 1},
                           {QStringLiteral("t"), 2}};
    // The same item with an unknown end. The generator cannot compare the tail with a length here,
    // so only its sign and the number ranges can be checked in advance.
    QVariantMap whole = used;
    whole.remove(QStringLiteral("t"));
    QTest::newRow("tail longer than the item") << used << 0.0 << 2500.0 << 25.0;
    // Each cut alone would fit into the 2 s, but 1.5 + 1.5 = 3 s does not. The two have to be
    // checked as a sum.
    QTest::newRow("head and tail over its length") << used << 1500.0 << 1500.0 << 25.0;
    // The limit case: 2 s less 1 s and 1 s is exactly 0. An empty stretch counts as refused and is
    // not raised to the one frame that a short "t" gets.
    QTest::newRow("all of it left out") << used << 1000.0 << 1000.0 << 25.0;
    QTest::newRow("negative head") << used << -500.0 << 0.0 << 25.0;
    QTest::newRow("negative tail") << used << 0.0 << -500.0 << 25.0;
    // The head is about 100 million seconds, or 2.5 thousand million frames at 25 per second. That
    // is past the largest int, 2147483647, so a plain conversion would give a meaningless start
    // frame.
    QTest::newRow("head past the int range") << used << 99999999999.0 << 0.0 << 25.0;
    // Comparisons with NaN are false, so a check written as "refuse if below 0" would let it
    // through. It has to be caught on its own account.
    QTest::newRow("not a number") << used << qQNaN() << 0.0 << 25.0;
    // With no frames per second, each time would come out as frame 0 and nothing useful could be
    // trimmed.
    QTest::newRow("rate 0") << used << 0.0 << 0.0 << 0.0;
    QTest::newRow("without t: negative tail") << whole << 0.0 << -1.0 << 25.0;
    QTest::newRow("without t: head past the int range") << whole << 99999999999.0 << 0.0 << 25.0;
}

// An empty, inverted or out-of-range stretch is refused: no script, false,
// one log entry.
void TestSingleMedia::segmentRefused()
{
    QFETCH(QVariantMap, properties);
    QFETCH(double, headMs);
    QFETCH(double, tailMs);
    QFETCH(double, frameRate);
    VideoAudioInfo info;
    info.frameRate = frameRate;
    // Starts as true, the opposite of what is expected, so the check fails if the helper never
    // sets it.
    bool ok = true;
    TestTmpDir::clearLogs();
    const QString text =
        segmentScript(properties, headMs, tailMs, info, VyrmAVSScriptGenerator::GEN_FULL, &ok);
    QVERIFY(!ok);
    // The file was removed before the call, so an empty text means the stretch was judged before a
    // line reached the disk.
    QVERIFY2(text.isEmpty(), qPrintable(text));
    TestTmpDir::checkOneEntry("vyrmavsscriptgenerator", 1050, QStringLiteral("generateScript"));
}

void TestSingleMedia::segmentTrim()
{
    QFETCH(QVariantMap, properties);
    QFETCH(double, headMs);
    QFETCH(double, tailMs);
    QFETCH(double, frameRate);
    QFETCH(QString, trim);
    VideoAudioInfo info;
    info.frameRate = frameRate;
    bool ok = false;
    const QString text =
        segmentScript(properties, headMs, tailMs, info, VyrmAVSScriptGenerator::GEN_FULL, &ok);
    QVERIFY(ok);
    // The filter keeps lines that contain the call, and the comparison is with a list of one. A
    // second trim line would fail the row just as a wrong one would.
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.filter(QStringLiteral("clip = clip.Trim(")), QStringList{trim});
}

// Each row gives the lines from the item's comment up to and including its trim. Their order
// matters: source, deinterlacing, frame rate, display ratio, resize, audio format, trim.
void TestSingleMedia::segmentSource_data()
{
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("expected"); // from the item's lines up to the trim

    const QString url = QStringLiteral("url");
    const QString type = QStringLiteral("type");
    // Covers the url "/m/a" only. The Blu-ray rows have another url and so build their own name
    // for the index file.
    const QString cache = QLatin1String(", cachefile = \"") +
                          VyrmAVSScriptGenerator::makeCacheFile(kCacheDir + QLatin1Char('/'),
                                                                QStringLiteral("/m/a")) +
                          QLatin1String("\"");
    // Asked from the same helper at run time, because the number depends on the machine the test
    // runs on.
    const QString threads = QString::number(VyrmAvsScriptUtils::cpuNumber());
    const QString videoComment = QStringLiteral(
        "\n# Parse the media source. Only ffmpegSource() is used for compatibility.\n");
    // AviSynth works this out when the script is played. If the source is at least 1.5 times as
    // fast as the output, ConvertFPS blends with a zone; otherwise it runs without one. From 60 to
    // 25 at height 1080 the ratio is 2.4 and 1080 x 25 / 60 = 450, so the zone is Min(80, 449) =
    // 80. Where that height falls below 2, ChangeFPS is used instead.
    const QString rate = QStringLiteral(
        "clip = (clip.frameRate/OutputFrameRate >= 1.5) ? ((Int(clip.Height * OutputFrameRate / "
        "clip.FrameRate) >= 2) ? clip.SWScale(colorspace=\"YUY2\").ConvertFPS(OutputFrameRate, "
        "zone=Min(80, Int(clip.Height * OutputFrameRate / clip.FrameRate) - "
        "1)).SWScale(colorspace=\"YV12\") : clip.ChangeFPS(OutputFrameRate)) : "
        "clip.ConvertFPS(OutputFrameRate)\n");
    // The first row sets "useaudio" and still expects this same line, so the key makes no
    // difference to the source line of a segment.
    const QString videoSource = QLatin1String("clip = ffmpegSource(\"/m/a\", seekmode = 3") +
                                cache + QLatin1String(", threads = ") + threads +
                                QLatin1String(", colorspace = \"yv12\")\n");
    // Trim(0, 0) is right for these rows because none has "ss" or "t" and the test passes no head
    // or tail.
    const QString fit = QStringLiteral(
        "clip = clip.CalibrateAudio(OutputChannels, OutputSamplesPerSec, \"16bit\")\n"
        "clip = clip.Trim(0, 0)\n");
    // The resize used when "zoom" is absent, and also when its value is not a known one, as the
    // audio row with zoom 7 shows.
    const QString letterBox =
        QStringLiteral("clip = clip.ResizeLetterBox(OutputWidth, OutputHeight)\n");

    // The display ratio is rounded to three decimals, 1.7777 to 1.778, and is set before the
    // resize. Zoom 3 selects ResizeZoom.
    QTest::newRow("video with bob and display ratio")
        << QVariantMap{{url, QStringLiteral("/m/a")},         {type, QStringLiteral("video")},
                       {QStringLiteral("deinterlace"), true}, {QStringLiteral("useaudio"), true},
                       {QStringLiteral("dr"), 1.7777},        {QStringLiteral("zoom"), 3}}
        << videoComment + videoSource + QStringLiteral("clip = clip.bob(0, 1.0)\n") + rate +
               QStringLiteral("clip = clip.DisplayRatio(1.778)\n"
                              "clip = clip.ResizeZoom(OutputWidth, OutputHeight)\n") +
               fit;
    // The title, chapter and angle go into one call, which must come before the source is opened
    // to have an effect on it. The type "Video" with a capital is accepted, so types are compared
    // without regard to case.
    QTest::newRow("Blu-ray with all three keys: one line")
        << QVariantMap{{url, QStringLiteral("bluray:///d")},
                       {type, QStringLiteral("Video")},
                       {QStringLiteral("bd_title"), 1},
                       {QStringLiteral("bd_chapter"), 2},
                       {QStringLiteral("bd_angle"), 3}}
        << videoComment + QStringLiteral("FFSetBlurayParam(title=1, chapter=2, angle=3)\n") +
               QLatin1String("clip = ffmpegSource(\"bluray:///d\", seekmode = 3, cachefile = \"") +
               VyrmAVSScriptGenerator::makeCacheFile(kCacheDir + QLatin1Char('/'),
                                                     QStringLiteral("bluray:///d")) +
               QLatin1String("\", threads = ") + threads +
               QLatin1String(", colorspace = \"yv12\")\n") + rate + letterBox + fit;
    // Unlike the type, the "bluray:" prefix is compared with case. The disc settings are dropped
    // here, but the url still reaches the source line unchanged.
    QTest::newRow("Blu-ray prefix in capitals: no line")
        << QVariantMap{{url, QStringLiteral("BLURAY:///d")},
                       {type, QStringLiteral("video")},
                       {QStringLiteral("bd_title"), 1},
                       {QStringLiteral("bd_chapter"), 2},
                       {QStringLiteral("bd_angle"), 3}}
        << videoComment +
               QLatin1String("clip = ffmpegSource(\"BLURAY:///d\", seekmode = 3, cachefile = \"") +
               VyrmAVSScriptGenerator::makeCacheFile(kCacheDir + QLatin1Char('/'),
                                                     QStringLiteral("BLURAY:///d")) +
               QLatin1String("\", threads = ") + threads +
               QLatin1String(", colorspace = \"yv12\")\n") + rate + letterBox + fit;
    // Trim(0, -1) keeps a single frame, which is scaled once as RGB and only then looped, so the
    // costly step is not repeated for each frame shown. The second resize is the one written for
    // the other types too. No frame rate line is needed, since AssumeFPS already sets the rate.
    QTest::newRow("image: looping resize, then the plain one")
        << QVariantMap{{url, QStringLiteral("/m/a")},
                       {type, QStringLiteral("image")},
                       {QStringLiteral("zoom"), 1}}
        << QStringLiteral(
               "\n# Parse the image source. Only FFImageSource() is used for compatibility.\n"
               "clip = FFImageSource(\"/m/a\", colorspace = \"rgb32\").Trim(0, "
               "-1).SWScale(colorspace=\"RGB32\").AssumeFPS(OutputFrameRate)\n"
               "clip = clip.ResizeMedium(OutputWidth, "
               "OutputHeight).Loop().SWScale(colorspace=\"YV12\")\n"
               "clip = clip.ResizeMedium(OutputWidth, OutputHeight)\n") +
               fit;
    // The blank picture must be as long as the sound. 48000 samples at 48000 Hz and 25 frames per
    // second make 25 frames; the small amount taken off before Ceil keeps a rounding error from
    // turning that into 26. One sample more gives 25.0005 and rightly 26.
    QTest::newRow("audio: resize after the dub")
        << QVariantMap{{url, QStringLiteral("/m/a")},
                       {type, QStringLiteral("audio")},
                       {QStringLiteral("zoom"), 7}}
        << QStringLiteral("\n# Parse the audio source and dub it with blank clip.\n") +
               QLatin1String("audio = ffmpegSource(\"/m/a\", vtrack = -2, atrack = -1") + cache +
               QLatin1String(" , threads = ") + threads + QLatin1String(").KillVideo()\n") +
               QStringLiteral(
                   "blank = BlankClip(length=Ceil(audio.AudioLengthF * OutputFrameRate / "
                   "audio.AudioRate - 0.000001), width=OutputWidth, "
                   "height=OutputHeight, fps=1, "
                   "pixel_type=\"yv12\").AssumeFPS(OutputFrameRate)\n"
                   "clip = AudioDubEx(blank, audio)\n") +
               letterBox + fit;
    // Nothing defines the clip for this type, yet the resize, audio and trim lines are still
    // written and the call succeeds. The log entry is what tells the caller.
    QTest::newRow("unknown type: no source line")
        << QVariantMap{{url, QStringLiteral("/m/a")}, {type, QStringLiteral("text")}}
        << letterBox + fit;
}

void TestSingleMedia::segmentSource()
{
    QFETCH(QVariantMap, properties);
    QFETCH(QString, expected);
    bool ok = false;
    const QString text =
        segmentScript(properties, 0, 0, VideoAudioInfo(), VyrmAVSScriptGenerator::GEN_FULL, &ok);
    QVERIFY(ok);
    // The last line written before the item's own lines, so it marks where the part to compare
    // begins.
    const QString header = QStringLiteral("length2 = 0\n");
    const int from = text.indexOf(header) + header.size();
    const int to = text.indexOf(QStringLiteral("final = clip\n"));
    // A missing header makes indexOf return -1, which puts "from" just below the header's length,
    // so the first test catches that. The second catches a missing or misplaced end mark, which
    // would otherwise give mid a negative length.
    QVERIFY(from > header.size() && to > from);
    COMPARE_TEXT(text.mid(from, to - from), expected);
    const bool unknown = properties.value(QStringLiteral("type")) == QStringLiteral("text");
    QCOMPARE(logEntries(), unknown ? 1 : 0);
}

// The kinds differ only in what follows the trim. The two transition kinds leave out "final =
// clip", so a script of that kind does not define "final" at this place.
void TestSingleMedia::segmentEnding_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("ending"); // after the trim line

    QTest::newRow("full") << int(VyrmAVSScriptGenerator::GEN_FULL) << true
                          << QStringLiteral("final = clip\nreturn final\n");
    QTest::newRow("plain") << int(VyrmAVSScriptGenerator::GEN_PLAIN) << true
                           << QStringLiteral("final = clip\nreturn final\n");
    QTest::newRow("item effects") << int(VyrmAVSScriptGenerator::GEN_ITEM_EFFECTS) << true
                                  << QStringLiteral("final = clip\nreturn final\n");
    QTest::newRow("transition: no final line")
        << int(VyrmAVSScriptGenerator::GEN_TRANSITION) << true << QStringLiteral("return final\n");
    QTest::newRow("transition plain: no final line")
        << int(VyrmAVSScriptGenerator::GEN_TRANSITION_PLAIN) << true
        << QStringLiteral("return final\n");
    // No enumerator has this value. The kind is looked at only after the item's lines are written,
    // so the file remains, cut off after the trim, and the caller must go by the false result.
    QTest::newRow("unknown kind 5: cut after the trim") << 5 << false << QString();
}

void TestSingleMedia::segmentEnding()
{
    QFETCH(int, type);
    QFETCH(bool, result);
    QFETCH(QString, ending);
    // Starts as the opposite of the expected result, so an ok that is never set cannot pass.
    bool ok = !result;
    const QString text = segmentScript({{QStringLiteral("url"), QStringLiteral("/m/a")},
                                        {QStringLiteral("type"), QStringLiteral("video")}},
                                       0, 0, VideoAudioInfo(), type, &ok);
    QCOMPARE(ok, result);
    const QString trim = QStringLiteral("clip = clip.Trim(0, 0)\n");
    // Holds for the failing kind as well, which shows that its file was begun. The position used
    // in the next comparison depends on it.
    QVERIFY(text.contains(trim));
    COMPARE_TEXT(text.mid(text.indexOf(trim) + trim.size()), ending);
    // The unknown kind logs twice, against once for a path that cannot be opened.
    QCOMPARE(logEntries(), result ? 0 : 2);
}

// Timeline scripts number their sources with a prefix such as "ffms7", and the number goes on
// counting from script to script. A segment script written in between must not use one up: if the
// first timeline gets 7, the second must get 8.
void TestSingleMedia::segmentKeepsSourceNumbers()
{
    // Writes a timeline of one item and returns the number from its prefix. When there is no
    // prefix, the capture is empty and toInt gives 0, which the check on "before" catches.
    const auto timelinePrefix = [this]() {
        QVector<MediaInfo> items{mediaItem({{QStringLiteral("url"), QStringLiteral("/m/a")},
                                            {QStringLiteral("type"), QStringLiteral("video")}})};
        QVector<VyrEffectModel *> joints;
        VideoAudioInfo info;
        const QString path = dir.filePath(QStringLiteral("timeline.avs"));
        // A new generator for each call, so a number that still goes on counting cannot be kept in
        // the generator object.
        VyrmAVSScriptGenerator generator(nullptr);
        generator.generateScript(items, joints, nullptr, info, VyrmAVSScriptGenerator::GEN_PLAIN,
                                 path, kCacheDir);
        static const QRegularExpression prefix(QStringLiteral("varprefix = \"ffms([0-9]+)\""));
        return prefix.match(readText(path)).captured(1).toInt();
    };
    const int before = timelinePrefix();
    QVERIFY(before > 0);
    bool ok = false;
    const QString segment =
        segmentScript({{QStringLiteral("url"), QStringLiteral("/m/a")},
                       {QStringLiteral("type"), QStringLiteral("video")},
                       {QStringLiteral("useaudio"), true}},
                      0, 0, VideoAudioInfo(), VyrmAVSScriptGenerator::GEN_FULL, &ok);
    QVERIFY(ok);
    QVERIFY(!segment.contains(QStringLiteral("varprefix")));
    // Also fails if the second timeline was not written, because the old file would then give the
    // same number as before.
    QCOMPARE(timelinePrefix(), before + 1);
}

void TestSingleMedia::segmentCannotOpen()
{
    // The item has no url, yet the expected failure comes from the path. Opening the file must
    // fail cleanly, with one entry and no folder made on the way.
    MediaInfo item = mediaItem({{QStringLiteral("type"), QStringLiteral("video")}});
    VideoAudioInfo info;
    VyrmAVSScriptGenerator generator(nullptr);
    const QString path = dir.filePath(QStringLiteral("no/such/dir/segment.avs"));
    QVERIFY(!generator.generateScript(item, 0, 0, info, VyrmAVSScriptGenerator::GEN_FULL, path,
                                      kCacheDir));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(logEntries(), 1);
}

// Direct media scripts.

QString TestSingleMedia::directScript(MediaInfo &item, bool *ok)
{
    // The direct scripts have a file name of their own, so they never meet a segment script left
    // in the shared folder.
    const QString path = dir.filePath(QStringLiteral("direct.avs"));
    QFile::remove(path);
    VyrmAVSScriptGenerator generator(nullptr);
    // The form without a model argument: added audio tracks reach the generator through the item's
    // effectModel instead.
    const bool written = generator.generateScript(item, path, kCacheDir);
    if (ok)
        *ok = written;
    return readText(path);
}

// The decisive key is "useaudio". With it the clip is opened with its own sound, and bob, volume
// and delay apply; without it the picture is opened alone, and checked tracks from the effect
// model are dubbed onto it.
void TestSingleMedia::directScript_data()
{
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QVariantList>("tracks"); // "Audio" items of a checked group
    QTest::addColumn<QString>("expected");    // after the two header lines
    QTest::addColumn<int>("logged");

    const QString url = QStringLiteral("url");
    const QString type = QStringLiteral("type");
    const QString video = QStringLiteral("video");
    const QString threads = QString::number(VyrmAvsScriptUtils::cpuNumber());
    // Tracks can come from other files than the picture, so the index file name is made for each
    // url separately.
    const auto cache = [](const char *key) {
        return VyrmAVSScriptGenerator::makeCacheFile(kCacheDir + QLatin1Char('/'),
                                                     QLatin1String(key));
    };
    const QString comment = QStringLiteral(
        "\n# Parse the media source. Only ffmpegSource() is used for compatibility.\n");
    // The source line with sound writes "seekmode = 3" with blanks and has one before ",
    // colorspace"; the picture-only line writes "seekmode=3". The texts are compared exactly, so
    // the two must not be brought into one form.
    const QString withAudio = QLatin1String("clip = ffmpegSource(\"/m/v\", atrack = ");
    const QString withAudioRest = QLatin1String(", seekmode = 3, cachefile = \"") + cache("/m/v") +
                                  QLatin1String("\", threads = ") + threads +
                                  QLatin1String(" , colorspace = \"yv12\"");
    const QString videoOnly =
        QLatin1String("clip = ffmpegSource(\"/m/v\", seekmode=3, cachefile = \"") + cache("/m/v") +
        QLatin1String("\", threads = ") + threads + QLatin1String(", colorspace = \"yv12\")\n");
    const QString end = QStringLiteral("return clip");
    // A track from a sound file: "audio_isfile" makes its own url count. Two rows use it, once to
    // be dubbed and once to be passed over.
    const QVariantMap track{{QStringLiteral("checked"), true},
                            {QStringLiteral("audio_isfile"), true},
                            {QStringLiteral("audio_url"), QStringLiteral("/m/t.wav")},
                            {QStringLiteral("trackid"), 1},
                            {QStringLiteral("delay"), 0.5}};

    // No "trackid" gives atrack -1. The volume arrives as a string and is written as it is, and a
    // missing "audiodelay" still writes DelayAudio with 0.
    QTest::newRow("own audio without trackid: atrack -1, bob")
        << QVariantMap{{url, QStringLiteral("/m/v")},
                       {type, video},
                       {QStringLiteral("useaudio"), true},
                       {QStringLiteral("deinterlace"), true},
                       {QStringLiteral("audiovolume"), QStringLiteral("1.5")}}
        << QVariantList()
        << comment + withAudio + QLatin1String("-1") + withAudioRest +
               QStringLiteral(")\nclip = clip.bob(0, 1.0)\nclip = clip.Amplify(1.5)\n"
                              "clip = clip.DelayAudio(0)\n") +
               end
        << 0;
    // "usenovfr" adds usevfr=false at the end of the source call. With no "audiovolume" there is
    // no Amplify line, while the delay line is there in both cases.
    QTest::newRow("usenovfr and trackid 2")
        << QVariantMap{{url, QStringLiteral("/m/v")},      {type, video},
                       {QStringLiteral("useaudio"), true}, {QStringLiteral("usenovfr"), true},
                       {QStringLiteral("trackid"), 2},     {QStringLiteral("audiodelay"), 0.25}}
        << QVariantList()
        << comment + withAudio + QLatin1String("2") + withAudioRest +
               QStringLiteral(", usevfr=false)\nclip = clip.DelayAudio(0.25)\n") + end
        << 0;
    // "deinterlace" is set but has no effect without "useaudio", in contrast to the segment
    // scripts.
    QTest::newRow("video only: no bob, seekmode without blanks")
        << QVariantMap{{url, QStringLiteral("/m/v")},
                       {type, video},
                       {QStringLiteral("deinterlace"), true}}
        << QVariantList() << comment + videoOnly + end << 0;
    // The track marked "fordub" is checked and has a url, but it is still passed over. The loop
    // must go on to the next track rather than stop there.
    QTest::newRow("video only: fordub track skipped, next one dubbed")
        << QVariantMap{{url, QStringLiteral("/m/v")}, {type, video}}
        << QVariantList{QVariantMap{{QStringLiteral("checked"), true},
                                    {QStringLiteral("fordub"), true},
                                    {QStringLiteral("audio_isfile"), true},
                                    {QStringLiteral("audio_url"), QStringLiteral("/m/dub.wav")}},
                        track}
        << comment + videoOnly +
               QLatin1String("audio = FFAudioSource(\"/m/t.wav\", track = 1, cachefile = \"") +
               cache("/m/t.wav") +
               QLatin1String("\")\naudio = audio.DelayAudio(0.5)\n"
                             "clip = AudioDubEx(clip, audio).Trim(0, clip.FrameCount)\n") +
               end
        << 0;
    QTest::newRow("video only: unchecked track skipped")
        << QVariantMap{{url, QStringLiteral("/m/v")}, {type, video}}
        << QVariantList{QVariantMap{{QStringLiteral("checked"), false},
                                    {QStringLiteral("audio_isfile"), true},
                                    {QStringLiteral("audio_url"), QStringLiteral("/m/x.wav")}}}
        << comment + videoOnly + end << 0;
    // A track that is not a file of its own is read from the item's url, whatever "hasvideo" says.
    // "play_loop" adds Loop after the delay, and the dub then cuts the endless sound to the length
    // of the picture.
    QTest::newRow("video only: own file's track even without hasvideo")
        << QVariantMap{{url, QStringLiteral("/m/v")}, {type, video}}
        << QVariantList{QVariantMap{{QStringLiteral("checked"), true},
                                    {QStringLiteral("audio_isfile"), false},
                                    {QStringLiteral("hasvideo"), false},
                                    {QStringLiteral("trackid"), 3},
                                    {QStringLiteral("play_loop"), true}}}
        << comment + videoOnly +
               QLatin1String("audio = ffmpegSource(\"/m/v\", atrack = 3, cachefile = \"") +
               cache("/m/v") + QLatin1String("\" , threads = ") + threads +
               QLatin1String(").KillVideo()\naudio = audio.DelayAudio(0)\naudio = audio.Loop()\n"
                             "clip = AudioDubEx(clip, audio).Trim(0, clip.FrameCount)\n") +
               end
        << 0;
    // A file that holds a picture is opened through ffmpegSource with its picture dropped, where a
    // plain sound file goes through FFAudioSource. A missing "trackid" means track 0 here, not -1
    // as for the item's own sound.
    QTest::newRow("video only: file with video names its own index file")
        << QVariantMap{{url, QStringLiteral("/m/v")}, {type, video}}
        << QVariantList{QVariantMap{{QStringLiteral("checked"), true},
                                    {QStringLiteral("audio_isfile"), true},
                                    {QStringLiteral("hasvideo"), true},
                                    {QStringLiteral("audio_url"), QStringLiteral("/m/o.mp4")}}}
        << comment + videoOnly +
               QLatin1String("audio = ffmpegSource(\"/m/o.mp4\", atrack = 0, cachefile = \"") +
               cache("/m/o.mp4") + QLatin1String("\" , threads = ") + threads +
               QLatin1String(").KillVideo()\naudio = audio.DelayAudio(0)\n"
                             "clip = AudioDubEx(clip, audio).Trim(0, clip.FrameCount)\n") +
               end
        << 0;
    // The item keeps its own sound, so the checked track is left out without a log entry.
    QTest::newRow("own audio: added track not written")
        << QVariantMap{{url, QStringLiteral("/m/v")},
                       {type, video},
                       {QStringLiteral("useaudio"), true}}
        << QVariantList{track}
        << comment + withAudio + QLatin1String("-1") + withAudioRest +
               QStringLiteral(")\nclip = clip.DelayAudio(0)\n") + end
        << 0;
    // The disc numbers are strings here and numbers in the segment table; both are written the
    // same way. A chapter of "0" counts as given.
    QTest::newRow("Blu-ray line once")
        << QVariantMap{{url, QStringLiteral("bluray:///v")},
                       {type, video},
                       {QStringLiteral("bd_title"), QStringLiteral("1")},
                       {QStringLiteral("bd_chapter"), QStringLiteral("0")},
                       {QStringLiteral("bd_angle"), QStringLiteral("1")}}
        << QVariantList()
        << comment + QStringLiteral("FFSetBlurayParam(title=1, chapter=0, angle=1)\n") +
               QLatin1String("clip = ffmpegSource(\"bluray:///v\", seekmode=3, cachefile = \"") +
               cache("bluray:///v") + QLatin1String("\", threads = ") + threads +
               QLatin1String(", colorspace = \"yv12\")\n") + end
        << 0;
    // The type is given in capitals to show that its case does not matter here either.
    QTest::newRow("audio")
        << QVariantMap{{url, QStringLiteral("/m/s.mp3")}, {type, QStringLiteral("AUDIO")}}
        << QVariantList()
        << QStringLiteral("\n# Parse the audio source and dub it with blank clip.\n") +
               QLatin1String("audio = ffmpegSource(\"/m/s.mp3\", vtrack = -2, atrack = -1, "
                             "cachefile = \"") +
               cache("/m/s.mp3") + QLatin1String("\" , threads = ") + threads +
               QLatin1String(").KillVideo()\n"
                             "blank = BlankClip(length=audio.AudioLength, pixel_type=\"yv12\")\n"
                             "clip = AudioDubEx(blank, audio)\n") +
               end
        << 0;
    // Zoom 2 selects ResizePanScan. The still picture is looped and then cut, because Loop alone
    // would never end.
    QTest::newRow("image zoom 2")
        << QVariantMap{{url, QStringLiteral("/m/p.png")},
                       {type, QStringLiteral("image")},
                       {QStringLiteral("zoom"), 2}}
        << QVariantList()
        << QStringLiteral(
               "\n# Parse the image source. Only FFImageSource() is used for compatibility.\n"
               "clip = FFImageSource(\"/m/p.png\", colorspace = \"rgb32\").Loop().Trim(0, 100)\n"
               "clip = clip.ResizePanScan(OutputWidth, "
               "OutputHeight).SWScale(colorspace=\"YV12\")\n") +
               end
        << 0;
    QTest::newRow("image zoom 9 is letter-box")
        << QVariantMap{{url, QStringLiteral("/m/p.png")},
                       {type, QStringLiteral("image")},
                       {QStringLiteral("zoom"), 9}}
        << QVariantList()
        << QStringLiteral(
               "\n# Parse the image source. Only FFImageSource() is used for compatibility.\n"
               "clip = FFImageSource(\"/m/p.png\", colorspace = \"rgb32\").Loop().Trim(0, 100)\n"
               "clip = clip.ResizeLetterBox(OutputWidth, "
               "OutputHeight).SWScale(colorspace=\"YV12\")\n") +
               end
        << 0;
    // Only the header and the return remain, and the call still succeeds. As for segments, an
    // unusable type shows in the log alone.
    QTest::newRow("no type: logged, still returns clip")
        << QVariantMap{{url, QStringLiteral("/m/v")}} << QVariantList() << end << 1;
}

void TestSingleMedia::directScript()
{
    QFETCH(QVariantMap, properties);
    QFETCH(QVariantList, tracks);
    QFETCH(QString, expected);
    QFETCH(int, logged);

    MediaInfo item = mediaItem(properties);
    // The item keeps a plain pointer to this model, so the model has to outlive the directScript
    // call below. Rows without tracks leave the pointer unset and so cover that case too.
    VyrEffectModel model;
    if (!tracks.isEmpty()) {
        QJsonArray items;
        for (const QVariant &t : tracks) {
            QVariantMap parameters = t.toMap();
            // take also removes the key from the map, because "checked" belongs beside "data" in
            // the JSON and not inside it.
            const bool checked = parameters.take(QStringLiteral("checked")).toBool();
            items.append(
                QJsonObject{{QStringLiteral("checked"), checked},
                            {QStringLiteral("data"), QJsonObject::fromVariantMap(parameters)}});
        }
        // The group itself is checked as well, so whether a track is used depends only on its own
        // keys.
        const QJsonObject audio{{QStringLiteral("checked"), true},
                                {QStringLiteral("items"), items}};
        QString error;
        QVERIFY2(
            readModel({{QStringLiteral("groups"), QJsonObject{{QStringLiteral("Audio"), audio}}}},
                      model, &error),
            qPrintable(error));
        item.effectModel = &model;
    }
    bool ok = false;
    const QString text = directScript(item, &ok);
    QVERIFY(ok);
    // The path of the imported header starts at the folder of the running program, here the test
    // itself, so it has to be put together at run time.
    const QString header =
        QStringLiteral("# Import the standard header which load the modules/plugins to be used "
                       "later.\nimport(\"") +
        QCoreApplication::applicationDirPath() +
        QStringLiteral("/../Resources/AVSScripts/Pattern/StandardHeader.pat\")\n");
    COMPARE_TEXT(text, header + expected);
    QCOMPARE(logEntries(), logged);
}

void TestSingleMedia::directCannotOpen()
{
    MediaInfo item = mediaItem({{QStringLiteral("type"), QStringLiteral("video")}});
    VyrmAVSScriptGenerator generator(nullptr);
    const QString path = dir.filePath(QStringLiteral("no/such/dir/direct.avs"));
    // The same demands as for segments: a false result, no file or folder left behind, and a
    // single log entry.
    QVERIFY(!generator.generateScript(item, path, kCacheDir));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(logEntries(), 1);
}

void TestSingleMedia::directDvdParameterName()
{
    // A name that is not one is left out, and the entry names the direct
    // script's own function, not the timeline's.
    MediaInfo item = mediaItem({{QStringLiteral("url"), QStringLiteral("/d/VIDEO_TS")},
                                {QStringLiteral("type"), QStringLiteral("video")}});
    // The second name holds blanks, brackets and an equals sign. Written as it stands, it would
    // end the call early and put further script code behind it.
    item.dvdParams = {{QStringLiteral("pgc"), 3}, {QStringLiteral("x = 1) + f(z"), 1}};
    bool ok = false;
    const QStringList lines = directScript(item, &ok).split(QLatin1Char('\n'));
    QVERIFY(ok);
    QCOMPARE(lines.value(2), QStringLiteral("FFSetDvdParam(pgc = \"3\")"));
    QCOMPARE(TestTmpDir::entries("generateScript"), 1);
    QCOMPARE(TestTmpDir::entries("processMediaItem"), 0);
    QVERIFY(TestTmpDir::readLog().startsWith("vyrmavsscriptgenerator(229): in generateScript"));
}

// The segment, direct and audio-effect commands of the command-line tool.

void TestSingleMedia::commands_data()
{
    QTest::addColumn<QStringList>("args"); // %1: the project, %2: the temporary folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrText");

    const QString p = QStringLiteral("%1");
    const QString o = QStringLiteral("-o");
    const QString out = QStringLiteral("%2/x.avs");
    const QString item = QStringLiteral("--item");
    QTest::newRow("segment written") << QStringList{QStringLiteral("segment"),
                                                    p,
                                                    item,
                                                    QStringLiteral("1"),
                                                    o,
                                                    out,
                                                    QStringLiteral("--head-ms"),
                                                    QStringLiteral("40"),
                                                    QStringLiteral("--type"),
                                                    QStringLiteral("plain")}
                                     << 0 << QString();
    QTest::newRow("direct written")
        << QStringList{QStringLiteral("direct"), p, item, QStringLiteral("0"), o, out} << 0
        << QString();
    QTest::newRow("audio-effect written")
        << QStringList{QStringLiteral("audio-effect"), p, item, QStringLiteral("1"), o, out} << 0
        << QString();
    // The project has two items, numbered 0 and 1, so 2 is the first index past the end.
    QTest::newRow("item out of range")
        << QStringList{QStringLiteral("segment"), p, item, QStringLiteral("2"), o, out} << 2
        << QStringLiteral("vyrmavs segment: --item 2: expected an index from 0 to 1 (the project "
                          "has 2 items)\n");
    QTest::newRow("no item") << QStringList{QStringLiteral("direct"), p, o, out} << 2
                             << QStringLiteral(
                                    "vyrmavs direct: --item N is required (see --help)\n");
    QTest::newRow("no output")
        << QStringList{QStringLiteral("audio-effect"), p, item, QStringLiteral("1")} << 2
        << QStringLiteral("vyrmavs audio-effect: -o OUT.avs is required (see --help)\n");
    // The option exists for segment only. Each command must refuse the options of the others
    // rather than ignore them.
    QTest::newRow("type is no option of direct")
        << QStringList{QStringLiteral("direct"),
                       p,
                       item,
                       QStringLiteral("0"),
                       o,
                       out,
                       QStringLiteral("--type"),
                       QStringLiteral("full")}
        << 2 << QStringLiteral("vyrmavs direct: unknown option '--type' (see --help)\n");
    // 1e999 looks like a number but is larger than a double can hold. It has to be refused here
    // and must not reach the frame arithmetic as infinity.
    QTest::newRow("head-ms not a number")
        << QStringList{QStringLiteral("segment"),
                       p,
                       item,
                       QStringLiteral("0"),
                       o,
                       out,
                       QStringLiteral("--head-ms"),
                       QStringLiteral("1e999")}
        << 2
        << QStringLiteral("vyrmavs segment: --head-ms 1e999: expected a number of milliseconds\n");
    QTest::newRow("unknown type") << QStringList{QStringLiteral("segment"),
                                                 p,
                                                 item,
                                                 QStringLiteral("0"),
                                                 o,
                                                 out,
                                                 QStringLiteral("--type"),
                                                 QStringLiteral("all")}
                                  << 2
                                  << QStringLiteral(
                                         "vyrmavs segment: --type all: expected full, transition, "
                                         "transition-plain, plain or item-effects\n");
    // Item 0 has no effects, so the request is well formed and fails only in the generator. The
    // message has to name the output file, the reason and the log to read.
    QTest::newRow("item without an audio effect")
        << QStringList{QStringLiteral("audio-effect"), p, item, QStringLiteral("0"), o, out} << 1
        << QStringLiteral(
               "vyrmavs audio-effect: %2/x.avs: no effect model was given for the "
               "audio effect: nothing was written; see the log %2/vyrmavs/vyrmavs.1.log\n");
}

void TestSingleMedia::commands()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrText);

    // A new folder for each row, so no x.avs from another row can make the check at the end pass
    // or fail wrongly.
    QTemporaryDir tmp;
    const QString project = tmp.filePath(QStringLiteral("p.json"));
    QFile file(project);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Item 0 is a video without effects and item 1 a sound with an echo but no parameters. The
    // rows choose between them by index.
    file.write(
        "{\"items\": [{\"properties\": {\"url\": \"/m/a.mp4\", \"type\": \"video\"}},"
        " {\"properties\": {\"url\": \"/m/b.wav\", \"type\": \"audio\"},"
        "  \"effects\": {\"audioEffect\": {\"name\": \"Audio_Echo\", \"checked\": true}}}]}");
    file.close();
    // Takes its text by value, since replace changes the string it is called on. It serves the
    // arguments and the expected error text alike, so both name the same paths.
    const auto fill = [&](QString text) {
        return text.replace(QLatin1String("%1"), project).replace(QLatin1String("%2"), tmp.path());
    };
    for (QString &arg : args)
        arg = fill(arg);

    QProcessEnvironment env = cliLogEnvironment(tmp.path()); // the tool's log stays in here
    // Keeps the tool's temporary files in the row's own folder, away from those of other programs.
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    const ProgramRun cli = runProgram(vyrmavsPath(), args, QString(), 30000, env);
    // Compared ahead of the exit code, so a failing row shows what the tool said and not just a
    // number. Successful rows expect nothing at all on the error stream.
    QCOMPARE(QString::fromUtf8(cli.err), fill(stderrText));
    QCOMPARE(cli.exitCode, exitCode);
    // Direct and audio effect scripts end in "return clip" without a line feed, segments in
    // "return final" with one. Refused arguments must leave no file; for exit code 1 the file is
    // not looked at.
    if (exitCode == 0)
        QVERIFY(readText(tmp.filePath(QStringLiteral("x.avs")))
                    .endsWith(QLatin1String("return clip")) ||
                readText(tmp.filePath(QStringLiteral("x.avs")))
                    .endsWith(QLatin1String("return final\n")));
    else if (exitCode == 2)
        QVERIFY(!QFile::exists(tmp.filePath(QStringLiteral("x.avs"))));
}

void TestSingleMedia::commandHelp_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("segment") << QStringLiteral("segment");
    QTest::newRow("direct") << QStringLiteral("direct");
    QTest::newRow("audio-effect") << QStringLiteral("audio-effect");
}

// Asking for help needs no project and counts as a success, so the text goes to standard output.
// The usage line and the example must both name the command that was asked about, which guards
// against a text copied from another command.
void TestSingleMedia::commandHelp()
{
    QFETCH(QString, command);
    const ProgramRun cli = runProgram(vyrmavsPath(), {command, QStringLiteral("--help")});
    QCOMPARE(cli.exitCode, 0);
    const QString help = QString::fromUtf8(cli.out);
    QVERIFY(
        help.startsWith(QLatin1String("usage: vyrmavs ") + command + QLatin1String(" PROJECT")));
    // The blank after the command keeps a longer command name that begins with the same letters
    // from matching.
    QVERIFY(help.contains(QLatin1String("example:\n  vyrmavs ") + command + QLatin1Char(' ')));
}

// The tests need an event loop and application paths but no windows, so QCoreApplication is
// enough. The moc file has to be included below because a class with Q_OBJECT is defined in this
// source file and not in a header.
VYRM_TEST_MAIN(QCoreApplication, TestSingleMedia)

#include "tst_singlemedia.moc"
