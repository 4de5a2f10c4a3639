// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The effect pass: crop, rotation and flip, colour, watermark, subtitles,
// added audio and the whole-timeline effects.
#include "vyreffectitemdata.h"
#include "vyreffectmodel.h"
#include "vyreffectmodeljson.h"
#include "vyrmavsscriptgenerator.h"
#include "vyrmavsscriptgenerator_p.h"
#include "vyrmavsscriptutils.h"
#include "vyrmscripttext.h"
#include "vyrpref.h"

#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <memory>
#include <sys/stat.h>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

using ModelPtr = std::unique_ptr<VyrEffectModel>;

namespace {
// Groups written as in a project file: {"Crop": {"checked": true, "data": {...}}}.
ModelPtr model(const QString &groups)
{
    // Tests hand in the inner groups object and this adds the outer one. A mistake in a row's JSON
    // ends the whole program through qFatal, because QVERIFY returns without a value and cannot be
    // used in a function that returns a model.
    QString error;
    ModelPtr m = VyrEffectModelJson::fromJson(
        QByteArray("{\"groups\": ") + groups.toUtf8() + QByteArray("}"), &error);
    if (!m)
        qFatal("bad effect model in a test row: %s", qPrintable(error));
    return m;
}

// Lets expected script lines be written as plain literals, which keeps the rows readable where a
// line itself is full of quotes.
QStringList texts(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *text : list)
        out << QString::fromUtf8(text);
    return out;
}

// Fills in the properties and leaves the other fields of the item at their defaults. Text that is
// no JSON object, such as the empty string of the timeline rows, gives an empty property map and
// no error.
MediaInfo mediaItem(const QString &json)
{
    MediaInfo item;
    item.properties = QJsonDocument::fromJson(json.toUtf8()).object().toVariantMap();
    return item;
}

QStringList linesOf(const QByteArray &text)
{
    // A text ending in a line feed splits into one empty string too many, and just that one is
    // dropped: "a\nb\n" gives a and b, and an empty text gives no lines. Blank lines before it are
    // kept, which the log check in watermarkFailedSave counts on.
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// One text mark shared by several tests. watermark_data edits it as text, by inserting after the
// first brace and by replacing pieces that include the line break and the four blanks after the
// bracket, so a change to its layout has to be repeated there.
const char *kWatermarkModel = R"({"Watermark": {"checked": true, "items": [
    {"checked": true, "data": {"kind": "text", "text": "Demo", "x": 0.05, "y": 0.8,
                               "opacity": 0.6}}]}})";
} // namespace

// Runs single steps of the script generator on small models written as JSON and compares the
// script lines they write. runPass and runFinal set up a generator with a script file of its own
// and return its lines, and expand fills machine-dependent values into the expected ones. Later
// tests cover the watermark pictures, the escaping as FFmpeg's own parser sees it, and whole
// projects run through the command-line program. The tests share the folder in work and the
// process-wide preferences, and init() resets the latter.
class TestEffects : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so scripts, the red test picture and the blocker file of
    // different tests end up side by side in it. Names used here must therefore not clash between
    // tests.
    QTemporaryDir work;

    // Runs the pass into a script of its own; item null is timeline mode
    // (output 640 x 480).
    QStringList runPass(MediaInfo *item, VyrEffectModel *m, int number,
                        const QString &cacheDir = QString())
    {
        // The private class is used directly so that the pass can run alone, without the script
        // header and clip lines that generateScript adds. The 640 x 480 output size matters in
        // timeline mode, where there is no item to take a frame size from.
        VyrmAVSScriptGeneratorPrivate gen(nullptr);
        gen.settings.width = 640;
        gen.settings.height = 480;
        gen.cacheDir = cacheDir;
        gen.scriptFile.setFileName(work.filePath(QStringLiteral("pass.avs")));
        // Truncate matters because one test may call this several times with the same file name.
        // Problems are returned as a text that matches no expected line, since the QtTest check
        // macros cannot be used in a function returning a list.
        if (!gen.scriptFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {QStringLiteral("cannot open the script")};
        gen.processMediaEffectItems(item, m, number);
        // Closing flushes the buffered lines. The file is read back through a second QFile, which
        // would otherwise miss what is still in the buffer.
        gen.scriptFile.close();
        QFile file(gen.scriptFile.fileName());
        file.open(QIODevice::ReadOnly);
        const QByteArray text = file.readAll();
        // Whatever follows in the script is appended directly, so a pass that wrote something has
        // to end its last line. linesOf would hide a missing line feed, hence the check on the raw
        // text.
        if (!text.isEmpty() && !text.endsWith('\n'))
            return {QStringLiteral("last line without line feed")};
        return linesOf(text);
    }

    QStringList runFinal(VyrmAVSScriptGenerator::GEN_TYPE type, VyrEffectModel *m,
                         const QString &cacheDir)
    {
        VyrmAVSScriptGeneratorPrivate gen(nullptr);
        gen.cacheDir = cacheDir;
        // Becomes the "16bit" argument of the CalibrateAudio line in the expected texts of
        // finalEffects_data.
        gen.settings.bitsPerSample = 16;
        gen.scriptFile.setFileName(work.filePath(QStringLiteral("final.avs")));
        if (!gen.scriptFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {QStringLiteral("cannot open the script")};
        // The result of the call is part of what is tested: a false return is turned into a line
        // of its own, so even a row that expects no output notices it.
        if (!gen.processFinalEffectItems(type, m))
            return {QStringLiteral("returned false")};
        gen.scriptFile.close();
        QFile file(gen.scriptFile.fileName());
        file.open(QIODevice::ReadOnly);
        return linesOf(file.readAll());
    }

    // {cache:PATH}, {item} (the item's own index file) and {cpu} in expected
    // lines stand for machine values.
    static QStringList expand(QStringList lines, const QString &cacheDir, const MediaInfo &item)
    {
        VyrmAVSScriptGenerator gen(nullptr);
        const QString dir = cacheDir;
        static const QRegularExpression cacheKey(QStringLiteral("\\{cache:([^}]*)\\}"));
        for (QString &line : lines) {
            QRegularExpressionMatch m;
            // Matches again after each replacement, because the inserted path has another length
            // and shifts the later positions. Every turn removes one placeholder, so the loop ends
            // as long as the inserted path contains none itself.
            while ((m = cacheKey.match(line)).hasMatch())
                line.replace(
                    m.capturedStart(), m.capturedLength(),
                    VyrmAVSScriptGenerator::makeCacheFile(dir + QLatin1Char('/'), m.captured(1)));
            line.replace(QLatin1String("{item}"),
                         VyrmAVSScriptGenerator::makeCacheFile(
                             dir + QLatin1Char('/'),
                             item.properties.value(QStringLiteral("url")).toString()));
            // The generator writes the number of processors as the thread count, so the expected
            // line has to be completed on the machine that runs the test.
            line.replace(QLatin1String("{cpu}"), QString::number(VyrmAvsScriptUtils::cpuNumber()));
        }
        return lines;
    }

    static QStringList pngFiles(const QString &dir)
    {
        return QDir(dir).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    }

private Q_SLOTS:
    // QtTest calls this before each test function and each data row. A row that switches
    // effect_compare on therefore cannot influence the next one, even when it stops early at a
    // failed check.
    void init() { VyrPref::clear(); }

    void cropMapping_data();
    void cropMapping();
    void mirrorFunctions_data();
    void mirrorFunctions();
    void pass_data();
    void pass();
    void effectAndColour_data();
    void effectAndColour();
    void subtitles_data();
    void subtitles();
    void watermark_data();
    void watermark();
    void watermarkTimelineSize();
    void watermarkFailedSave();
    void lostPictureFailsTheScript_data();
    void lostPictureFailsTheScript();
    void nothingDrawnIsWrittenSmall();
    void watermarkImageFifoDoesNotBlock();
    void protocolLikeNamesStayFiles_data();
    void protocolLikeNamesStayFiles();
    void protocolLikeCacheFolder();
    void extremeValuesStayInRange_data();
    void extremeValuesStayInRange();
    void watermarkRenderer_data();
    void watermarkRenderer();
    void addedAudio_data();
    void addedAudio();
    void finalEffects_data();
    void finalEffects();
    void filterGraphsParse_data();
    void filterGraphsParse();
    void filterTextsPlain();
    void goldenScripts_data();
    void goldenScripts();
};

// With both edges included this crop covers columns 100 to 299 and rows 50 to 149. The turned and
// mirrored results further down are all derived from these numbers.
const char *kCrop100 = R"({"Crop": {"checked": true, "data": {"crop_left": 100, "crop_top": 50,
                           "crop_width": 200, "crop_height": 100}}})";

// For 90 degrees the turned 720 x 480 picture is 480 x 720 and is fitted back at 2/3, giving 320 x
// 480 with 200 columns of border at each side. The crop's top 50 becomes left 200 + 33 = 233, and
// its right end at 300 becomes top (720 - 300) * 2/3 = 280. Its size is 66 x 133 after cutting the
// fractions, hence the corner 298, 412. An angle that is no quarter turn gives an empty rectangle.
void TestEffects::cropMapping_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QRect>("expected");
    // QRect built from two points takes the second one as the last pixel inside, not as one past
    // it. That is why 180 degrees ends at 619 for a left edge of 720 - 100 - 200 = 420 and a width
    // of 200.
    const auto r = [](int l, int t, int right, int bottom) {
        return QRect(QPoint(l, t), QPoint(right, bottom));
    };
    QTest::newRow("90") << 90 << r(233, 280, 298, 412);
    QTest::newRow("270") << 270 << r(420, 66, 485, 198);
    QTest::newRow("180 mirrors both ways") << 180 << r(420, 330, 619, 429);
    QTest::newRow("360 as stored") << 360 << r(100, 50, 299, 149);
    QTest::newRow("0 as stored") << 0 << r(100, 50, 299, 149);
    QTest::newRow("45 empty") << 45 << QRect();
}

void TestEffects::cropMapping()
{
    QFETCH(int, rotation);
    QFETCH(QRect, expected);
    const ModelPtr m = model(QLatin1String(kCrop100));
    VyrmAVSScriptGenerator gen(nullptr);
    QCOMPARE(gen.changeRotateCropArea(m.get(), rotation, 360, QSize(720, 480)), expected);
}

// Mirroring moves the far edge to the near side: 720 - 100 - 200 = 420 across and 480 - 50 - 100 =
// 330 down. An empty rectangle has to stay at 0 and must not be mirrored to the far edge of the
// frame.
void TestEffects::mirrorFunctions_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("empty rectangle") << QRect() << 0 << 0;
    QTest::newRow("stored crop") << QRect(100, 50, 200, 100) << 420 << 330;
}

void TestEffects::mirrorFunctions()
{
    QFETCH(QRect, rect);
    QFETCH(int, x);
    QFETCH(int, y);
    VyrmAVSScriptGenerator gen(nullptr);
    QCOMPARE(gen.changeRotateXCropArea(rect, QSize(720, 480)), x);
    QCOMPARE(gen.changeRotateYCropArea(rect, QSize(720, 480)), y);
}

// Each row gives the item, its effect groups, the number used in the filter prefix and the compare
// preference, and lists the exact lines in order. Sizes and positions written into the script are
// cut down to a multiple of 4: 10 becomes 8, 50 becomes 48, 3 becomes 0, while 100 stays.
void TestEffects::pass_data()
{
    QTest::addColumn<QString>("item"); // empty: timeline mode
    QTest::addColumn<QString>("effects");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("compare");
    QTest::addColumn<QStringList>("expected");

    // A checked crop that cuts nothing. It is needed to get rotation and flip lines at all, since
    // the two rows without a checked crop show them missing, and it adds no Crop line of its own.
    const QString whole = QStringLiteral(
        R"({"Crop": {"checked": true, "data": {"crop_left": 0, "crop_top": 0,
            "crop_width": "source_val", "crop_height": "source_val"}}})");
    const QString crop100 = QLatin1String(kCrop100);
    const QString colour =
        QStringLiteral(R"({"Color": {"checked": true, "data": {"bcs_brightness": 25}}})");
    // The extra text lands directly behind the 90 inside the data object, so it has to be empty or
    // start with a comma.
    const auto rotated = [](const char *extra) {
        return QStringLiteral(R"({"Crop": {"checked": true, "data": {"crop_left": 100,
            "crop_top": 50, "crop_width": 200, "crop_height": 100, "crop_rotation_now": 90%1}}})")
            .arg(QLatin1String(extra));
    };

    QTest::newRow("no crop item: no rotation lines")
        << R"({"rw": 720, "rh": 480, "rotationangel": 90})" << QStringLiteral("{}") << 1 << false
        << QStringList();
    QTest::newRow("unchecked crop: no rotation lines")
        << R"({"rw": 720, "rh": 480, "rotationangel": 90})"
        << R"({"Crop": {"checked": false, "data": {"crop_left": 10}}})" << 1 << false
        << QStringList();
    // A quarter turn swaps width and height, so the picture is fitted back into the frame size,
    // with 722 cut to 720. The next row shows that a half turn keeps the size and gets no such
    // line.
    QTest::newRow("rotation 90 on 722x480")
        << R"({"rw": 722, "rh": 480, "rotationangel": 90})" << whole << 1 << false
        << texts({"clip = clip.TurnLeft()", "clip = clip.ResizeLetterBox(720, 480)"});
    QTest::newRow("rotation 180 without letterbox")
        << R"({"rw": 720, "rh": 480, "rotationangel": 180})" << whole << 1 << false
        << texts({"clip = clip.Turn180()"});
    QTest::newRow("rotation 45 writes nothing")
        << R"({"rw": 720, "rh": 480, "rotationangel": 45})" << whole << 1 << false << QStringList();
    // Turn, horizontal flip and vertical flip come in this fixed order, each followed by a resize
    // when the item is turned by a quarter. The blank at the end of the vertical flip's property
    // name belongs to the key, as the next row shows by leaving it out.
    QTest::newRow("rotation 270 and both flips in order")
        << R"({"rw": 720, "rh": 480, "rotationangel": 270, "fliphorizontal": true,
               "flipvertical ": true})"
        << whole << 1 << false
        << texts({"clip = clip.TurnRight()", "clip = clip.ResizeLetterBox(720, 480)",
                  "clip = clip.FlipHorizontal()", "clip = clip.ResizeLetterBox(720, 480)",
                  "clip = clip.FlipVertical()", "clip = clip.ResizeLetterBox(720, 480)"});
    QTest::newRow("flipvertical without its blank is ignored")
        << R"({"rw": 720, "rh": 480, "flipvertical": true})" << whole << 1 << false
        << QStringList();
    QTest::newRow("source_val width and left 10 rounded")
        << R"({"rw": 720, "rh": 480})"
        << R"({"Crop": {"checked": true, "data": {"crop_left": 10, "crop_top": 0,
               "crop_width": "source_val", "crop_height": 100}}})"
        << 1 << false << texts({"clip = clip.Crop(8, 0, 720, 100)"});
    QTest::newRow("width 3 written as 0")
        << R"({"rw": 720, "rh": 480})"
        << R"({"Crop": {"checked": true, "data": {"crop_left": 0, "crop_top": 0,
               "crop_width": 3, "crop_height": 100}}})"
        << 1 << false << texts({"clip = clip.Crop(0, 0, 0, 100)"});
    // A display ratio of 1.7778 at height 480 means a width of about 853, which is 1.185 times the
    // stored 720. Left 100 grows to 118 and is cut to 116, and width 400 grows to 474 and is cut
    // to 472. Top and height are not scaled, only cut.
    QTest::newRow("display ratio scales the horizontal values")
        << R"({"rw": 720, "rh": 480, "dr": 1.7778})"
        << R"({"Crop": {"checked": true, "data": {"crop_left": 100, "crop_top": 50,
               "crop_width": 400, "crop_height": 100}}})"
        << 1 << false << texts({"clip = clip.Crop(116, 48, 472, 100)"});
    // With the preference on, the crop is mapped through changeRotateCropArea first: 233, 280, 66
    // x 133 from the 90 degree case above, cut to 232, 280, 64 x 132.
    QTest::newRow("effect_compare with rotation 90")
        << R"({"rw": 720, "rh": 480})" << rotated("") << 1 << true
        << texts({"clip = clip.Crop(232, 280, 64, 132)"});
    // The mirror is applied after the turn: 720 - 233 - 66 = 421, cut to 420. The vertical values
    // stay as in the row before.
    QTest::newRow("effect_compare with the X mirror")
        << R"({"rw": 720, "rh": 480})" << rotated(R"(, "crop_rotation_nowx": 180)") << 1 << true
        << texts({"clip = clip.Crop(420, 280, 64, 132)"});
    QTest::newRow("effect_compare off keeps the stored crop")
        << R"({"rw": 720, "rh": 480})" << rotated("") << 1 << false
        << texts({"clip = clip.Crop(100, 48, 200, 100)"});
    QTest::newRow("isCroped false writes no crop line")
        << R"({"rw": 720, "rh": 480})" << whole << 1 << true << QStringList();
    // Without an item the angles come from the Crop group. The resize after a turn or flip carries
    // the output size as numbers, while the one after the crop uses the script's own variables.
    // The number 9 has no effect here.
    QTest::newRow("timeline mode rotates by the crop item")
        << QString() << rotated(R"(, "crop_rotation_nowy": 180)") << 9 << false
        << texts({"final = final.TurnLeft()", "final = final.ResizeLetterBox(640, 480)",
                  "final = final.FlipVertical()", "final = final.ResizeLetterBox(640, 480)",
                  "final = final.Crop(100, 48, 200, 100)",
                  "final = final.ResizeLetterBox(OutputWidth, OutputHeight)"});
    QTest::newRow("timeline mode ignores rotation 180 letterbox")
        << QString() << R"({"Crop": {"checked": true, "data": {"crop_rotation_now": 180,
               "crop_width": "source_val", "crop_height": "source_val"}}})"
        << 0 << false << texts({"final = final.Turn180()"});
    // The second argument of ffilter is ffms plus the number passed in. Number 0 gives an empty
    // prefix, and so does timeline mode whatever the number is, as the next two rows show.
    QTest::newRow("filter line with prefix")
        << R"({"rw": 720, "rh": 480})" << colour << 7 << false
        << texts({R"(clip = clip.ffilter("eq=brightness=0.5", "ffms7"))"});
    QTest::newRow("filter line without prefix")
        << R"({"rw": 720, "rh": 480})" << colour << 0 << false
        << texts({R"(clip = clip.ffilter("eq=brightness=0.5", ""))"});
    QTest::newRow("timeline mode has no prefix")
        << QString() << colour << 7 << false
        << texts({R"(final = final.ffilter("eq=brightness=0.5", ""))"});
    // The pass gathers its filters into a single ffilter call in the order effect, colour,
    // subtitles. Contrast 10 becomes 1 + 10/50 = 1.2.
    QTest::newRow("entries joined with commas")
        << R"({"rw": 720, "rh": 480})"
        << R"({"Effect": {"checked": true, "items": [{"checked": true, "data": {"id": 2}}]},
               "Color": {"checked": true, "data": {"bcs_contrast": 10}},
               "Subtitle": {"checked": true, "items": [{"checked": true, "data": {
                   "sub_fromfile": true, "sub_url": "/m/a.srt"}}]}})"
        << 3 << false
        << texts(
               {R"(clip = clip.ffilter("specialeffect=2,eq=contrast=1.2,subtitles='/m/a.srt'", "ffms3"))"});
    // An item without properties has a frame of 0 x 0. There is nothing to cut from such a frame,
    // so even a real crop writes no line.
    QTest::newRow("null item model fields read as 0")
        << R"({})" << crop100 << 1 << false << QStringList();
}

void TestEffects::pass()
{
    QFETCH(QString, item);
    QFETCH(QString, effects);
    QFETCH(int, number);
    QFETCH(bool, compare);
    QFETCH(QStringList, expected);
    // Set in every row, false included, so that the row does not depend on the default the
    // generator uses for an unset preference.
    VyrPref::setValue(QStringLiteral("effect_compare"), compare);
    MediaInfo media = mediaItem(item);
    const ModelPtr m = model(effects);
    QCOMPARE(runPass(item.isEmpty() ? nullptr : &media, m.get(), number), expected);
}

// An effect id n contributes the bit 2^(n-1), and the contributions are added, not combined with
// OR: ids 1 and 3 give 1 + 4 = 5, while id 2 twice gives 2 + 2 = 4. Id 32 reaches the sign bit of
// an int, hence the negative number.
void TestEffects::effectAndColour_data()
{
    QTest::addColumn<QString>("effects");
    QTest::addColumn<QStringList>("expected");
    const auto effect = [](const char *items, bool groupChecked = true) {
        return QStringLiteral(R"({"Effect": {"checked": %1, "items": [%2]}})")
            .arg(groupChecked ? QLatin1String("true") : QLatin1String("false"),
                 QLatin1String(items));
    };
    const auto colour = [](int b, int c, int s) {
        return QStringLiteral(R"({"Color": {"checked": true, "data": {"bcs_brightness": %1,
            "bcs_contrast": %2, "bcs_saturation": %3}}})")
            .arg(b)
            .arg(c)
            .arg(s);
    };
    QTest::newRow("ids 1 and 3 give 5")
        << effect(R"({"checked": true, "data": {"id": 1}}, {"checked": true, "data": {"id": 3}})")
        << texts({"specialeffect=5"});
    QTest::newRow("same id twice carries")
        << effect(R"({"checked": true, "data": {"id": 2}}, {"checked": true, "data": {"id": 2}})")
        << texts({"specialeffect=4"});
    QTest::newRow("unchecked children give nothing")
        << effect(R"({"checked": false, "data": {"id": 1}})") << QStringList();
    QTest::newRow("unchecked group gives nothing")
        << effect(R"({"checked": true, "data": {"id": 1}})", false) << QStringList();
    QTest::newRow("id 32 sets the top bit") << effect(R"({"checked": true, "data": {"id": 32}})")
                                            << texts({"specialeffect=-2147483648"});
    // Brightness is divided by 50, so 25 gives 0.5 and -10 gives -0.2. Saturation 10 gives 1 +
    // 10/25 = 1.4. A value of zero leaves its part out, and when all three are zero the whole eq
    // entry is dropped.
    QTest::newRow("brightness, contrast, saturation")
        << colour(25, 10, 10) << texts({"eq=brightness=0.5:contrast=1.2:saturation=1.4"});
    QTest::newRow("contrast -50") << colour(0, -50, 0) << texts({"eq=contrast=-2"});
    QTest::newRow("contrast -1") << colour(0, -1, 0) << texts({"eq=contrast=-1.02"});
    QTest::newRow("saturation -50") << colour(0, 0, -50) << texts({"eq=saturation=0"});
    QTest::newRow("saturation 50") << colour(0, 0, 50) << texts({"eq=saturation=3"});
    QTest::newRow("all zero") << colour(0, 0, 0) << QStringList();
    QTest::newRow("unchecked colour")
        << R"({"Color": {"checked": false, "data": {"bcs_brightness": 25}}})" << QStringList();
    QTest::newRow("effect before colour")
        << R"({"Effect": {"checked": true, "items": [{"checked": true, "data": {"id": 1}}]},
               "Color": {"checked": true, "data": {"bcs_brightness": -10}}})"
        << texts({"specialeffect=1", "eq=brightness=-0.2"});
}

void TestEffects::effectAndColour()
{
    QFETCH(QString, effects);
    QFETCH(QStringList, expected);
    const ModelPtr m = model(effects);
    VyrmAVSScriptGenerator gen(nullptr);
    QCOMPARE(gen.processEffectAndBCS(QStringLiteral("clip"), m.get()), expected);
}

// Every row is the data of one checked subtitle on a 480 line frame. The margin is measured from
// the bottom, so position 440 gives 480 - 440 = 40. White and black read the same in either byte
// order, so these rows say nothing about the order of the colour bytes.
void TestEffects::subtitles_data()
{
    QTest::addColumn<QString>("data"); // the one subtitle item's data
    QTest::addColumn<QStringList>("expected");
    const QString styled = QStringLiteral(
        R"("sub_fromfile": true, "sub_url": "/m/a.srt", "sub_use_custom_style": true,
           "sub_fontname": "Tahoma", "sub_fontsize": 24, "sub_fontcolor": "#ffffff",
           "sub_framecolor": "#000000", "sub_framesize": 2, "sub_linemargin": 0,
           "sub_vposition": 440)");
    const auto with = [&styled](const char *extra) -> QString {
        return styled + QLatin1String(extra);
    };
    // %3 and %4 stand next to each other because the style flags, when there are any, bring their
    // own leading comma.
    const QString head = QStringLiteral("subtitles='/m/a.srt':force_style='FontName=Tahoma,"
                                        "FontSize=24,PrimaryColour=&H%1,OutlineColour=&H%2,"
                                        "Outline=2,Spacing=0,VMargin=%3%4'");

    QTest::newRow("Tahoma example")
        << with(R"(, "sub_transparency": 0, "sub_fontstyle": "Bold", "sub_vposfactor": 0)")
        << QStringList{head.arg(QLatin1String("00ffffff"), QLatin1String("00000000"),
                                QLatin1String("40"), QLatin1String(",Bold=-1"))};
    // Full transparency drops the subtitle instead of writing an invisible one. Below that the
    // percentage becomes the alpha byte in front of both colours: 99 * 255 / 100 = 252, which is
    // fc, and 60 gives 153, which is 99 in hex.
    QTest::newRow("transparency 100 skipped")
        << with(R"(, "sub_transparency": 100)") << QStringList();
    QTest::newRow("transparency 99 gives fc")
        << with(R"(, "sub_transparency": 99)")
        << QStringList{head.arg(QLatin1String("fcffffff"), QLatin1String("fc000000"),
                                QLatin1String("40"), QString())};
    QTest::newRow("transparency 60 gives 99")
        << with(R"(, "sub_transparency": 60)")
        << QStringList{head.arg(QLatin1String("99ffffff"), QLatin1String("99000000"),
                                QLatin1String("40"), QString())};
    // The style words are searched by case and written in a fixed order, italic before bold,
    // whatever their order in the name. -1 is the value for true in this subtitle style format.
    QTest::newRow("Bold Italic: italic first")
        << with(R"(, "sub_fontstyle": "Bold Italic")")
        << QStringList{head.arg(QLatin1String("00ffffff"), QLatin1String("00000000"),
                                QLatin1String("40"), QLatin1String(",Italic=-1,Bold=-1"))};
    QTest::newRow("lower-case style no flags")
        << with(R"(, "sub_fontstyle": "bold italic")")
        << QStringList{head.arg(QLatin1String("00ffffff"), QLatin1String("00000000"),
                                QLatin1String("40"), QString())};
    // The factor replaces the position: 480 * (1 - 0.9) is a hair under 48 in floating point and
    // is cut to 47. The factors 0 and 1 are not used, and the margin then comes from
    // sub_vposition, giving 40 again.
    QTest::newRow("factor 0.9 gives 47")
        << with(R"(, "sub_vposfactor": 0.9)")
        << QStringList{head.arg(QLatin1String("00ffffff"), QLatin1String("00000000"),
                                QLatin1String("47"), QString())};
    QTest::newRow("factor 1 falls back to the position")
        << with(R"(, "sub_vposfactor": 1)")
        << QStringList{head.arg(QLatin1String("00ffffff"), QLatin1String("00000000"),
                                QLatin1String("40"), QString())};
    // The object holds sub_fontcolor twice here. The row relies on the JSON reader keeping the
    // later value, so the key must be added after the shared style and not before it.
    QTest::newRow("colour text naming no colour is black")
        << styled + QLatin1String(R"(, "sub_fontcolor": "no colour")")
        << QStringList{head.arg(QLatin1String("00000000"), QLatin1String("00000000"),
                                QLatin1String("40"), QString())};
    QTest::newRow("no custom style: the file only")
        << QStringLiteral(R"("sub_fromfile": true, "sub_url": "/m/a.srt",
                              "sub_fontname": "Tahoma", "sub_fontstyle": "Bold")")
        << texts({"subtitles='/m/a.srt'"});
    QTest::newRow("not from a file skipped")
        << QStringLiteral(R"("sub_fromfile": false, "sub_url": "/m/a.srt")") << QStringList();
    QTest::newRow("no url: empty quotes")
        << QStringLiteral(R"("sub_fromfile": true)") << texts({"subtitles=''"});
}

void TestEffects::subtitles()
{
    QFETCH(QString, data);
    QFETCH(QStringList, expected);
    // An unchecked subtitle stands in front of the tested one in every row, so an entry for
    // off.srt in the result would show that the check state was ignored.
    const ModelPtr m = model(QStringLiteral(R"({"Subtitle": {"checked": true, "items": [
        {"checked": false, "data": {"sub_fromfile": true, "sub_url": "/m/off.srt"}},
        {"checked": true, "data": {%1}}]}})")
                                 .arg(data));
    QCOMPARE(VyrmAVSScriptGeneratorPrivate::subtitleEntries(m.get(), 480), expected);
}

// A mark can reach the script as a WaterMark line and as an overlay inside ffilter, each with a
// picture file of its own. Without a checked crop both are written; with one, even a crop that
// cuts nothing, only the overlay is. The files column catches pictures that are saved but not
// used.
void TestEffects::watermark_data()
{
    QTest::addColumn<QString>("effects");
    QTest::addColumn<bool>("line");
    QTest::addColumn<bool>("overlay");
    QTest::addColumn<int>("files");
    QTest::addColumn<QString>("crop"); // the crop line before the watermark, if any
    QTest::addColumn<QSize>("size");   // of the pictures
    const QString marks = QLatin1String(kWatermarkModel);
    QString uncropped = marks;
    // Position 1 is right behind the first brace, so the inserted text has to end with a comma to
    // separate it from the Watermark group.
    uncropped.insert(1, QLatin1String(R"("Crop": {"checked": true, "data": {
        "crop_width": "source_val", "crop_height": "source_val"}}, )"));
    // The four values are multiples of 4 and so pass the rounding unchanged. That is what makes
    // the expected crop line and the picture size of 200 x 120 equal to the stored numbers.
    QString cropped = marks;
    cropped.insert(1, QLatin1String(R"("Crop": {"checked": true, "data": {
        "crop_left": 20, "crop_top": 16, "crop_width": 200, "crop_height": 120}}, )"));
    const QSize item(320, 240);
    QTest::newRow("no crop: both pictures") << marks << true << true << 2 << QString() << item;
    QTest::newRow("checked crop of all: overlay only")
        << uncropped << false << true << 1 << QString() << item;
    // Laid over the cropped picture: drawn at its size, so that the
    // elements stand where they were put on it.
    QTest::newRow("cropped: overlay of the cropped size")
        << cropped << false << true << 1 << QStringLiteral("clip = clip.Crop(20, 16, 200, 120)")
        << QSize(200, 120);
    QTest::newRow("no elements: nothing")
        << R"({"Watermark": {"checked": true}})" << false << false << 0 << QString() << item;
    // A mark whose picture file is missing still counts as checked, so blank pictures are saved
    // and both script lines appear. It differs from the rows below, where nothing is checked and
    // no file is made.
    QTest::newRow("checked element that draws nothing: both pictures")
        << R"({"Watermark": {"checked": true, "items": [
               {"checked": true, "data": {"kind": "image", "image": "/nonexistent/logo.png"}}]}})"
        << true << true << 2 << QString() << item;
    QTest::newRow("unchecked group: nothing")
        << QString(marks).replace(QLatin1String(R"({"checked": true, "items")"),
                                  QLatin1String(R"({"checked": false, "items")"))
        << false << false << 0 << QString() << item;
    QTest::newRow("unchecked elements: null picture, nothing")
        << QString(marks).replace(QLatin1String(R"([
    {"checked": true)"),
                                  QLatin1String(R"([
    {"checked": false)"))
        << false << false << 0 << QString() << item;
}

void TestEffects::watermark()
{
    QFETCH(QString, effects);
    QFETCH(bool, line);
    QFETCH(bool, overlay);
    QFETCH(int, files);
    QFETCH(QString, crop);
    QFETCH(QSize, size);
    QTemporaryDir cache;
    const QString temp = cache.filePath(QStringLiteral("avs_temp"));
    const ModelPtr m = model(effects);
    MediaInfo media = mediaItem(QStringLiteral(R"({"rw": 320, "rh": 240})"));
    const QStringList lines = runPass(&media, m.get(), 4, cache.path());

    const QStringList pictures = pngFiles(temp);
    QCOMPARE(pictures.size(), files);
    QStringList expected;
    QString lineFile;
    QString overlayFile;
    // The pictures have generated names that a row cannot know in advance. The one mentioned in
    // the first script line is taken as the WaterMark file and the other as the overlay, and the
    // expected lines are then built from these paths.
    for (const QString &name : pictures) {
        const QString path = temp + QLatin1Char('/') + name;
        // value(0) gives an empty string when the pass wrote nothing, where at(0) would stop the
        // program before the comparison could report the difference.
        if (line && lines.value(0).contains(path))
            lineFile = path;
        else
            overlayFile = path;
        QCOMPARE(QImage(path).size(), size);
    }
    if (!crop.isEmpty())
        expected << crop;
    if (line)
        expected << QStringLiteral("clip = clip.WaterMark(\"%1\")").arg(lineFile);
    if (overlay)
        expected << QStringLiteral("clip = clip.ffilter(\"movie='%1',[in]overlay\", \"ffms4\")")
                        .arg(overlayFile);
    QCOMPARE(lines, expected);
}

// Without an item the pictures take the output size that runPass sets, 640 x 480, and the lines
// work on the variable final. The line count is checked first because both lines are read by index
// below.
void TestEffects::watermarkTimelineSize()
{
    QTemporaryDir cache;
    const ModelPtr m = model(QLatin1String(kWatermarkModel));
    const QStringList lines = runPass(nullptr, m.get(), 4, cache.path());
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).startsWith(QLatin1String("final = final.WaterMark(\"")));
    QVERIFY(lines.at(1).startsWith(QLatin1String("final = final.ffilter(\"movie='")));
    const QString temp = cache.filePath(QStringLiteral("avs_temp"));
    for (const QString &name : pngFiles(temp))
        QCOMPARE(QImage(temp + QLatin1Char('/') + name).size(), QSize(640, 480));
}

void TestEffects::watermarkFailedSave()
{
    // A parent that is a regular file makes the folder impossible even for root.
    QFile blocker(work.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString cacheDir = blocker.fileName() + QLatin1String("/cache");
    // Removes what earlier tests logged, so that the entries counted below come from this pass
    // alone.
    QFile::remove(TestTmpDir::logPath());

    const ModelPtr m = model(QLatin1String(kWatermarkModel));
    MediaInfo media = mediaItem(QStringLiteral(R"({"rw": 320, "rh": 240})"));
    // Pictures that cannot be saved must leave no line behind, since a script naming a missing
    // file would fail later, when it is opened.
    QCOMPARE(runPass(&media, m.get(), 4, cacheDir), QStringList());

    QFile log(TestTmpDir::logPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList entries = linesOf(log.readAll());
    // Two records, each followed by an empty line, make four entries. The last empty one survives
    // because linesOf drops just a single empty string at the end.
    QCOMPARE(entries.size(), 4);
    // Date and time vary and are matched by shape; the number in brackets is captured and
    // compared. The numbers and the function name are fixed text here, so a change to the
    // generator's log calls has to be repeated in this test.
    static const QRegularExpression first(
        QStringLiteral("^vyrmavsscriptgenerator\\((\\d+)\\): in processMediaEffectItems : "
                       "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d 00000000$"));
    QCOMPARE(first.match(entries.at(0)).captured(1), QStringLiteral("1307"));
    QCOMPARE(entries.at(1), QString());
    QCOMPARE(first.match(entries.at(2)).captured(1), QStringLiteral("1446"));
    QCOMPARE(entries.at(3), QString());
}

// The rows differ in what stands at the place of the picture folder. A link or a FIFO named
// avs_temp has to be refused, and so does a cache folder that does not exist: it is not created on
// the way.
void TestEffects::lostPictureFailsTheScript_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("result");
    QTest::newRow("cache folder exists") << "ok" << true;
    QTest::newRow("cache folder missing") << "missing" << false;
    QTest::newRow("avs_temp is a link to another folder") << "link" << false;
    QTest::newRow("avs_temp is a FIFO") << "fifo" << false;
}

// A script without the watermark it was asked for is not a success, though
// the rest of it is written.
void TestEffects::lostPictureFailsTheScript()
{
    QFETCH(QString, folder);
    QFETCH(bool, result);
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    // The target of the link is made in every row, so the last check can ask in each case whether
    // anything was written into it.
    QVERIFY(QDir().mkpath(elsewhere));
    if (folder != QLatin1String("missing"))
        QVERIFY(QDir().mkpath(cache));
    if (folder == QLatin1String("link"))
        QVERIFY(QFile::link(elsewhere, cache + QLatin1String("/avs_temp")));
    if (folder == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(cache + QLatin1String("/avs_temp")).constData(), 0644),
                 0);
    const ModelPtr m = model(QLatin1String(kWatermarkModel));
    QVector<MediaInfo> items{
        mediaItem(QStringLiteral(R"({"url": "/m/a.mp4", "type": "video", "rw": 320, "rh": 240})"))};
    // The item holds a plain pointer while m keeps the ownership, so m has to stay alive until
    // generateScript has returned.
    items[0].effectModel = m.get();
    QVector<VyrEffectModel *> joints;
    VideoAudioInfo info;
    const QString script = dir.filePath(QStringLiteral("s.avs"));
    VyrmAVSScriptGenerator gen(nullptr);
    QCOMPARE(gen.generateScript(items, joints, nullptr, info, VyrmAVSScriptGenerator::GEN_FULL,
                                script, cache),
             result);
    QFile file(script);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The closing line shows that the script was written to its end, even in the rows where the
    // call reports failure.
    QVERIFY(file.readAll().endsWith("return final\n"));
    QVERIFY(QDir(elsewhere).isEmpty());
}

// A watermark whose elements draw nothing on a large item: the picture keeps
// its size and transparency, but is written in a compact form.
void TestEffects::nothingDrawnIsWrittenSmall()
{
    const ModelPtr m = model(QStringLiteral(R"({"Watermark": {"checked": true, "items": [
        {"checked": true, "data": {"kind": "text", "text": ""}}]}})"));
    // At four bytes a pixel, 8192 x 4096 takes 128 MiB uncompressed, against the 64 KiB allowed
    // per file below. The size is chosen so that a plain, poorly packed file cannot slip under the
    // limit.
    MediaInfo media = mediaItem(QStringLiteral(R"({"rw": 8192, "rh": 4096})"));
    QTemporaryDir cache;
    const QStringList lines = runPass(&media, m.get(), 1, cache.path());
    QCOMPARE(lines.size(), 2);
    // Lists files of any name, not just PNG files as pngFiles does, so that a temporary file left
    // behind in the folder is noticed too.
    const QStringList pictures =
        QDir(cache.filePath(QStringLiteral("avs_temp"))).entryList(QDir::Files);
    QCOMPARE(pictures.size(), 2);
    for (const QString &name : pictures) {
        const QString path = cache.filePath(QStringLiteral("avs_temp/") + name);
        QVERIFY2(QFileInfo(path).size() < 64 * 1024, qPrintable(path));
        const QImage image(path);
        QCOMPARE(image.size(), QSize(8192, 4096));
        // The first and the last pixel are looked at, which also shows that the compact form
        // covers the full size of the item.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(8191, 4095)), 0);
    }
}

// The picture of a watermark image element is read only from a regular file.
void TestEffects::watermarkImageFifoDoesNotBlock()
{
    // Opening a FIFO for reading waits until somebody opens it for writing, and nobody does here.
    // The generator therefore runs as a separate program: a wait shows up as a failed run and does
    // not hold up the test itself. Exit code 0 is expected because an image that cannot be read is
    // no error, only a mark that draws nothing.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("mark.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString project = dir.filePath(QStringLiteral("p.json"));
    QFile file(project);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"items": [{"properties": {"url": "/m/a.mp4", "type": "video",
        "rw": 320, "rh": 240}, "effects": {"groups": {"Watermark": {"checked": true, "items": [
        {"checked": true, "data": {"kind": "image", "image": "%1"}}]}}}}]})")
                   .arg(fifo)
                   .toUtf8());
    file.close();
    const ProgramRun run = runProgram(vyrmavsPath(),
                                      {QStringLiteral("timeline"), project, QStringLiteral("-o"),
                                       dir.filePath(QStringLiteral("s.avs")),
                                       QStringLiteral("--cache-dir"), dir.path()},
                                      QString(), 20000);
    QVERIFY2(!run.crashed, "the timeline command blocked on the FIFO");
    QCOMPARE(run.exitCode, 0);
}

// Two changes are visible in the rows. A colon is escaped wherever it stands, and "./" is put in
// front when the text before the first colon could be a protocol: ep1:pilot.srt becomes
// ./ep1\:pilot.srt. The blank in "my file" rules a protocol out, and an absolute path starts with
// a slash, so both stay without the prefix.
void TestEffects::protocolLikeNamesStayFiles_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("entry");
    QTest::newRow("concat: prefix") << "concat:sub.srt"
                                    << R"(subtitles='./concat\:sub.srt')";
    QTest::newRow("word and colon") << "ep1:pilot.srt"
                                    << R"(subtitles='./ep1\:pilot.srt')";
    QTest::newRow("subfile prefix") << "subfile,,0,9,:a.srt"
                                    << R"(subtitles='./subfile,,0,9,\:a.srt')";
    QTest::newRow("colon first") << ":a.srt"
                                 << R"(subtitles='./\:a.srt')";
    // Plain names exactly as before.
    QTest::newRow("plain") << "pilot.srt"
                           << "subtitles='pilot.srt'";
    QTest::newRow("blank before the colon") << "my file: part 1.srt"
                                            << R"(subtitles='my file\: part 1.srt')";
    QTest::newRow("absolute") << "/m/ep1:pilot.srt"
                              << R"(subtitles='/m/ep1\:pilot.srt')";
}

// A relative name whose text before its first colon looks like a protocol
// must reach FFmpeg as the file it names.
void TestEffects::protocolLikeNamesStayFiles()
{
    QFETCH(QString, url);
    QFETCH(QString, entry);
    // The name is pasted into the JSON text as it is, so a row must not use quotes or backslashes.
    // filterGraphsParse builds its JSON from objects for such names.
    const ModelPtr m = model(QStringLiteral(R"({"Subtitle": {"checked": true, "items": [
        {"checked": true, "data": {"sub_fromfile": true, "sub_url": "%1"}}]}})")
                                 .arg(url));
    QCOMPARE(VyrmAVSScriptGeneratorPrivate::subtitleEntries(m.get(), 480), QStringList(entry));
}

void TestEffects::protocolLikeCacheFolder()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The folder name has to be relative for its first part to look like a protocol, so the test
    // moves into the temporary folder for the length of the pass.
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(QDir().mkpath(QStringLiteral("ep1:cache")));
    const ModelPtr m = model(QLatin1String(kWatermarkModel));
    MediaInfo media = mediaItem(QStringLiteral(R"({"rw": 320, "rh": 240})"));
    const QStringList lines = runPass(&media, m.get(), 2, QStringLiteral("ep1:cache"));
    // Goes back before the comparisons, because a failed check returns at once and would leave the
    // process, and the tests after it, in a folder that is about to be deleted.
    QDir::setCurrent(previous);
    QCOMPARE(lines.size(), 2);
    // The text ends in the brace that opens the generated picture name, which is as far as the
    // path is known in advance.
    QVERIFY2(lines.at(1).contains(QLatin1String(R"(movie='./ep1\:cache/avs_temp/{)")),
             qPrintable(lines.at(1)));
    // The script's own WaterMark line names the file as it is.
    QVERIFY2(lines.at(0).startsWith(QLatin1String("clip = clip.WaterMark(\"ep1:cache/avs_temp/{")),
             qPrintable(lines.at(0)));
}

// Eight rows: four angles, each with the largest and the smallest int in all crop values. Both
// mirrors are switched on too, so turning, mirroring, scaling and rounding all have to handle
// these numbers.
void TestEffects::extremeValuesStayInRange_data()
{
    QTest::addColumn<QString>("crop");
    QTest::addColumn<int>("rotation");
    const QString max = QString::number(std::numeric_limits<int>::max());
    const QString min = QString::number(std::numeric_limits<int>::min());
    for (int rotation : {0, 90, 180, 270}) {
        for (const QString &v : {max, min}) {
            const QString crop =
                QStringLiteral(R"("crop_left": %1, "crop_top": %1, "crop_width": %1,
                "crop_height": %1, "crop_rotation_now": %2, "crop_rotation_nowx": 180,
                "crop_rotation_nowy": 180)")
                    .arg(v)
                    .arg(rotation);
            QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(v).arg(rotation)))
                << crop << rotation;
        }
    }
}

// Values near the ends of the int range, with the compare preference on:
// the sanitizer build stops at any overflow.
void TestEffects::extremeValuesStayInRange()
{
    QFETCH(QString, crop);
    QFETCH(int, rotation);
    VyrPref::setValue(QStringLiteral("effect_compare"), true);
    const ModelPtr m = model(QStringLiteral(R"({"Crop": {"checked": true, "data": {%1}},
        "Subtitle": {"checked": true, "items": [{"checked": true, "data": {"sub_fromfile": true,
        "sub_url": "a.srt", "sub_use_custom_style": true, "sub_transparency": -2147483648,
        "sub_vposition": -2147483648, "sub_fontcolor": "#ffffff"}}]}})")
                                 .arg(crop));
    for (const bool itemMode : {true, false}) {
        MediaInfo media = mediaItem(
            QStringLiteral(R"({"rw": 720, "rh": 480, "rotationangel": %1})").arg(rotation));
        const QStringList lines = runPass(itemMode ? &media : nullptr, m.get(), 1);
        QVERIFY(!lines.isEmpty());
        // 480 - (-2147483648) is 2147484128, more than an int can hold, so the margin is expected
        // at the int maximum. The smallest int as transparency likewise ends at alpha 00.
        // Subtitles come last in the filter text, which is why the last line is examined.
        QVERIFY2(lines.last().contains(QLatin1String("VMargin=2147483647")),
                 qPrintable(lines.last()));
        QVERIFY2(lines.last().contains(QLatin1String("PrimaryColour=&H00ffffff")),
                 qPrintable(lines.last()));
    }
    // The mapping functions are called directly as well, including the 360 degree case that the
    // rows leave out. Their results are not compared: the point is that the arithmetic stays
    // within range.
    VyrmAVSScriptGeneratorPrivate gen(nullptr);
    for (int r : {0, 90, 180, 270, 360}) {
        const QRect area = gen.changeRotateCropArea(m.get(), r, 360, QSize(720, 480));
        gen.changeRotateXCropArea(area, QSize(720, 480));
        gen.changeRotateYCropArea(area, QSize(720, 480));
    }
    // The width of this rectangle is larger than an int can express, so a mirror that computes it
    // in plain ints overflows.
    gen.changeRotateXCropArea(
        QRect(QPoint(std::numeric_limits<int>::min(), std::numeric_limits<int>::min()),
              QPoint(std::numeric_limits<int>::max(), std::numeric_limits<int>::max())),
        QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()));
    VyrPref::setValue(QStringLiteral("effect_compare"), false);
}

// Positions and sizes are fractions of the 200 x 100 picture. x 0.5 and y 0.5 with width 0.25 and
// height 0.5 give a box from column 100 to 149 and row 50 to 99, which holds the probe at 120, 70
// and not the one at 10, 10.
void TestEffects::watermarkRenderer_data()
{
    QTest::addColumn<QString>("elements");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<QPoint>("probe"); // a pixel of the 200 x 100 picture
    QTest::addColumn<QColor>("colour");
    // @RED@ is replaced by the path of the picture that the test saves first, and %1 by the
    // opacity. Opacity 0.5 corresponds to an alpha of 127.5, expected here as 128.
    const char *red = R"({"checked": true, "data": {"kind": "image", "image": "@RED@",
        "x": 0.5, "y": 0.5, "width": 0.25, "height": 0.5, "opacity": %1}})";
    QTest::newRow("image in its box")
        << QString::fromLatin1(red).arg(1) << true << QPoint(120, 70) << QColor(255, 0, 0, 255);
    QTest::newRow("outside the box stays transparent")
        << QString::fromLatin1(red).arg(1) << true << QPoint(10, 10) << QColor(0, 0, 0, 0);
    QTest::newRow("half opacity") << QString::fromLatin1(red).arg(0.5) << true << QPoint(120, 70)
                                  << QColor(255, 0, 0, 128);
    // A width of 0.1 is 20 columns, and the square source then needs 20 rows as well. The probe at
    // 19, 19 is the last pixel inside, so a wrong height shows.
    QTest::newRow("width alone keeps the aspect")
        << R"({"checked": true, "data": {"kind": "image", "image": "@RED@", "width": 0.1}})" << true
        << QPoint(19, 19) << QColor(255, 0, 0, 255);
    // Where glyph pixels fall depends on the installed fonts, so this row leaves the probe empty
    // and checks only that a picture of the right size is made.
    QTest::newRow("text")
        << R"({"checked": true, "data": {"kind": "text", "text": "Demo", "height": 0.5}})" << true
        << QPoint() << QColor();
    QTest::newRow("unchecked element: null")
        << R"({"checked": false, "data": {"kind": "text", "text": "Demo"}})" << false << QPoint()
        << QColor();
    // A checked element always gives a picture, drawn or not.
    QTest::newRow("missing image file: transparent picture")
        << R"({"checked": true, "data": {"kind": "image", "image": "/nonexistent/x.png"}})" << true
        << QPoint(120, 70) << QColor(0, 0, 0, 0);
    QTest::newRow("empty text and unknown kind: transparent picture")
        << R"({"checked": true, "data": {"kind": "text"}},
              {"checked": true, "data": {"kind": "shape", "text": "x"}})"
        << true << QPoint(10, 10) << QColor(0, 0, 0, 0);
    QTest::newRow("element without keys: transparent picture")
        << R"({"checked": true, "data": {}})" << true << QPoint(10, 10) << QColor(0, 0, 0, 0);
}

// The stand-in's pictures: any pair of flags draws the checked elements.
void TestEffects::watermarkRenderer()
{
    QFETCH(QString, elements);
    QFETCH(bool, drawn);
    QFETCH(QPoint, probe);
    QFETCH(QColor, colour);
    QImage square(20, 20, QImage::Format_ARGB32);
    square.fill(Qt::red);
    const QString red = work.filePath(QStringLiteral("red.png"));
    QVERIFY(square.save(red));
    const ModelPtr m = model(QStringLiteral(R"({"Watermark": {"checked": true, "items": [%1]}})")
                                 .arg(QString(elements).replace(QLatin1String("@RED@"), red)));
    // The third argument stays true and the last one takes both values, and each must give the
    // same result for the row.
    for (const bool second : {true, false}) {
        const QPixmap picture = m->getWatermark(200, 100, true, second);
        QCOMPARE(!picture.isNull(), drawn);
        if (!drawn)
            continue;
        QCOMPARE(picture.size(), QSize(200, 100));
        // A default QPoint means that no pixel is compared. As its coordinates are 0, 0, a row
        // cannot use the top left pixel as its probe.
        if (!probe.isNull()) {
            const QColor got = picture.toImage().pixelColor(probe);
            // Alpha and red may be off by 2, since drawing with opacity and converting between
            // pixel formats round the values. Green is 0 in every colour used here and has to
            // match exactly.
            QVERIFY2(qAbs(got.alpha() - colour.alpha()) <= 2 &&
                         qAbs(got.red() - colour.red()) <= 2 && got.green() == colour.green(),
                     qPrintable(got.name(QColor::HexArgb)));
        }
    }
    // A picture without width is no picture, although the row's element may be checked.
    QVERIFY(m->getWatermark(0, 100, true, true).isNull());
}

// The first checked track that is not marked fordub is used and later ones are ignored. With
// audio_isfile off it is read from the item's own file. A file with video goes through
// ffmpegSource and has its picture removed, a pure audio file through FFAudioSource. Missing track
// and delay values read as 0.
void TestEffects::addedAudio_data()
{
    QTest::addColumn<QString>("tracks");
    QTest::addColumn<bool>("groupChecked");
    QTest::addColumn<QStringList>("expected");
    const char *dub = R"({"checked": true, "data": {"audio_isfile": false, "trackid": 2,
        "hasvideo": false}})";
    QTest::newRow("own file with track 2")
        << QString::fromLatin1(dub) << true
        << texts({"audio = ffmpegSource(\"/m/v.mp4\", atrack = 2, cachefile = \"{item}\" , "
                  "threads = {cpu}).KillVideo()",
                  "audio = audio.DelayAudio(0)",
                  "clip = AudioDubEx(clip, audio).Trim(0, clip.FrameCount)"});
    // The order of the lines matters: the delay is applied before the loop, and Trim then cuts the
    // result to the length of the clip, which an endless track would otherwise exceed.
    QTest::newRow("audio file with delay and loop")
        << R"({"checked": true, "data": {"audio_isfile": true, "hasvideo": false,
               "audio_url": "/m/a.mp3", "trackid": 0, "delay": 1.5, "play_loop": true}})"
        << true
        << texts({"audio = FFAudioSource(\"/m/a.mp3\", track = 0, cachefile = "
                  "\"{cache:/m/a.mp3}\")",
                  "audio = audio.DelayAudio(1.5)", "audio = audio.Loop()",
                  "clip = AudioDubEx(clip, audio).Trim(0, clip.FrameCount)"});
    QTest::newRow("file with video uses its own index")
        << R"({"checked": true, "data": {"audio_isfile": true, "hasvideo": true,
               "audio_url": "/m/b.mkv", "trackid": 1}})"
        << true
        << texts({"audio = ffmpegSource(\"/m/b.mkv\", atrack = 1, cachefile = "
                  "\"{cache:/m/b.mkv}\" , threads = {cpu}).KillVideo()",
                  "audio = audio.DelayAudio(0)",
                  "clip = AudioDubEx(clip, audio).Trim(0, clip.FrameCount)"});
    QTest::newRow("fordub skipped, second taken, third ignored")
        << R"({"checked": true, "data": {"fordub": true, "audio_isfile": true,
               "audio_url": "/m/dub.mp3"}},
              {"checked": false, "data": {"audio_isfile": true, "audio_url": "/m/off.mp3"}},
              {"checked": true, "data": {"audio_isfile": true, "audio_url": "/m/a.mp3"}},
              {"checked": true, "data": {"audio_isfile": true, "audio_url": "/m/c.mp3"}})"
        << true
        << texts({"audio = FFAudioSource(\"/m/a.mp3\", track = 0, cachefile = "
                  "\"{cache:/m/a.mp3}\")",
                  "audio = audio.DelayAudio(0)",
                  "clip = AudioDubEx(clip, audio).Trim(0, clip.FrameCount)"});
    QTest::newRow("unchecked group") << QString::fromLatin1(dub) << false << QStringList();
}

void TestEffects::addedAudio()
{
    QFETCH(QString, tracks);
    QFETCH(bool, groupChecked);
    QFETCH(QStringList, expected);
    const ModelPtr m =
        model(QStringLiteral(R"({"Audio": {"checked": %1, "items": [%2]}})")
                  .arg(groupChecked ? QLatin1String("true") : QLatin1String("false"), tracks));
    MediaInfo media = mediaItem(QStringLiteral(R"({"url": "/m/v.mp4", "rw": 320, "rh": 240})"));
    // The same folder is given to the pass and to expand, because the expected index file names
    // are computed from it.
    QCOMPARE(runPass(&media, m.get(), 1, work.path()), expand(expected, work.path(), media));
    // Timeline mode never writes audio here.
    QCOMPARE(runPass(nullptr, m.get(), 0, work.path()), QStringList());
}

// The type column holds GEN_TYPE values as numbers, so reordering that enum would change what the
// rows test. Type 0 runs the effect pass and then adds the track, 4 adds the track only, and 1 to
// 3 write nothing.
void TestEffects::finalEffects_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("effects"); // empty: no model
    QTest::addColumn<QStringList>("expected");
    const QString track = QStringLiteral(
        R"({"Audio": {"checked": true, "items": [{"checked": true, "data": {"hasvideo": false,
            "audio_url": "/m/a.mp3", "trackid": 1, "delay": 0, "play_loop": false}}]},
            "Crop": {"checked": true, "data": {"crop_left": 100, "crop_top": 50,
            "crop_width": 200, "crop_height": 100}}})");
    // The track is fitted to the length of final, converted to the output format, mixed with the
    // sound already there at equal volume, and then put back onto final. Unlike the per-item track
    // in addedAudio, it does not replace the existing sound.
    const QStringList six =
        texts({"audio = FFAudioSource(\"/m/a.mp3\", track = 1, cachefile = \"{cache:/m/a.mp3}\")",
               "audio = audio.DelayAudio(0)",
               "audio = AudioDubEx(final, audio).Trim(0, final.FrameCount)",
               "audio = audio.CalibrateAudio(OutputChannels, OutputSamplesPerSec, \"16bit\")",
               "audio = MixAudio(final, audio, 1.0, 1.0)", "final = AudioDubEx(final, audio)"});
    const QStringList crop = texts({"final = final.Crop(100, 48, 200, 100)",
                                    "final = final.ResizeLetterBox(OutputWidth, OutputHeight)"});

    QTest::newRow("full, no model") << 0 << QString() << QStringList();
    QTest::newRow("full: pass then track") << 0 << track << crop + six;
    QTest::newRow("item effects: track only") << 4 << track << six;
    QTest::newRow("transition: nothing") << 1 << track << QStringList();
    QTest::newRow("transition plain: nothing") << 2 << track << QStringList();
    QTest::newRow("plain: nothing") << 3 << track << QStringList();
    QTest::newRow("unchecked group item")
        << 4 << R"({"Audio": {"checked": false, "items": [{"checked": true, "data": {}}]}})"
        << QStringList();
    // The fordub mark, which makes the per-item pass skip a track, has no meaning here: the second
    // track is the first checked one and is taken with it.
    QTest::newRow("first checked only, fordub used like any other")
        << 4 << R"({"Audio": {"checked": true, "items": [
               {"checked": false, "data": {"audio_url": "/m/off.mp3"}},
               {"checked": true, "data": {"fordub": true, "hasvideo": true,
                "audio_url": "/m/v.mkv", "trackid": 2, "delay": 1.5, "play_loop": true}},
               {"checked": true, "data": {"audio_url": "/m/late.mp3"}}]}})"
        << texts({"audio = ffmpegSource(\"/m/v.mkv\", atrack = 2, cachefile = "
                  "\"{cache:/m/v.mkv}\" , threads = {cpu}).KillVideo()",
                  "audio = audio.DelayAudio(1.5)", "audio = audio.Loop()",
                  "audio = AudioDubEx(final, audio).Trim(0, final.FrameCount)",
                  "audio = audio.CalibrateAudio(OutputChannels, OutputSamplesPerSec, "
                  "\"16bit\")",
                  "audio = MixAudio(final, audio, 1.0, 1.0)", "final = AudioDubEx(final, audio)"});
}

void TestEffects::finalEffects()
{
    QFETCH(int, type);
    QFETCH(QString, effects);
    QFETCH(QStringList, expected);
    // Stays null for rows without effects. The call has to accept that and still return true, as
    // runFinal would otherwise report a line.
    ModelPtr m;
    if (!effects.isEmpty())
        m = model(effects);
    QCOMPARE(runFinal(VyrmAVSScriptGenerator::GEN_TYPE(type), m.get(), work.path()),
             expand(expected, work.path(), MediaInfo()));
}

// Three names go through the script in each row: the subtitle file, the cache folder that ends up
// in the movie filter's path, and the font inside the style text. The font is the hardest of them,
// because it sits in a list that has separators of its own.
void TestEffects::filterGraphsParse_data()
{
    QTest::addColumn<QString>("subtitleName");
    QTest::addColumn<QString>("cacheName");
    QTest::addColumn<QString>("fontName");
    QTest::newRow("apostrophes, commas and colons") << "Tom's clip, part 1: the end.srt"
                                                    << "it's cache"
                                                    << "O'Neil: Sans";
    QTest::newRow("graph separators") << "semi;colon [brackets] a=b back\\slash.srt"
                                      << "c,a[c]h;e"
                                      << "Back\\slash=Font";
    QTest::newRow("blanks at both ends") << " spaced .srt "
                                         << " cache "
                                         << " Font ";
    QTest::newRow("plain") << "plain.srt"
                           << "cache"
                           << "Tahoma";
    // The picture reader would take %d as a frame-number pattern.
    QTest::newRow("percent signs") << "100% sure %d.srt"
                                   << "cache %d"
                                   << "Font";
}

// The ffilter plug-in hands its text to libavfilter's graph parser; the file
// and font names must come out of it as they went in.
void TestEffects::filterGraphsParse()
{
    QFETCH(QString, subtitleName);
    QFETCH(QString, cacheName);
    QFETCH(QString, fontName);

    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(cacheName));
    const QString cacheDir = root.filePath(cacheName);
    const QString subtitle = root.filePath(subtitleName);
    // The file has to exist with a valid cue, since the subtitles filter opens it while the graph
    // is being parsed.
    QFile srt(subtitle);
    QVERIFY(srt.open(QIODevice::WriteOnly));
    srt.write("1\n00:00:00,000 --> 00:00:01,000\nHello\n\n");
    srt.close();

    // Built as JSON objects and not as text, so that quotes and backslashes in the names are
    // escaped by Qt and reach the model unchanged.
    QJsonObject data{
        {QStringLiteral("sub_fromfile"), true},         {QStringLiteral("sub_url"), subtitle},
        {QStringLiteral("sub_use_custom_style"), true}, {QStringLiteral("sub_fontname"), fontName},
        {QStringLiteral("sub_fontsize"), 24},           {QStringLiteral("sub_vposition"), 200}};
    QJsonObject groups = QJsonDocument::fromJson(kWatermarkModel).object();
    groups.insert(QStringLiteral("Subtitle"),
                  QJsonObject{{QStringLiteral("checked"), true},
                              {QStringLiteral("items"),
                               QJsonArray{QJsonObject{{QStringLiteral("checked"), true},
                                                      {QStringLiteral("data"), data}}}}});
    const ModelPtr m = model(QString::fromUtf8(QJsonDocument(groups).toJson()));
    MediaInfo media = mediaItem(QStringLiteral(R"({"rw": 320, "rh": 240})"));
    const QStringList lines = runPass(&media, m.get(), 2, cacheDir);
    QCOMPARE(lines.size(), 2);

    // The pattern forbids a double quote inside the filter text, since it would end the string
    // literal in the script. What it captures is what the plug-in would receive.
    static const QRegularExpression call(
        QStringLiteral("^clip = clip\\.ffilter\\(\"([^\"]*)\", \"ffms2\"\\)$"));
    const QRegularExpressionMatch match = call.match(lines.at(1));
    QVERIFY2(match.hasMatch(), qPrintable(lines.at(1)));
    const QByteArray graphText = match.captured(1).toUtf8();

    // The graph is only parsed, never configured or run. Its open ends come back as inputs and
    // outputs and are freed at once, as only the options of the created filters are of interest.
    AVFilterGraph *graph = avfilter_graph_alloc();
    AVFilterInOut *inputs = nullptr;
    AVFilterInOut *outputs = nullptr;
    const int parsed =
        avfilter_graph_parse_ptr(graph, graphText.constData(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    QStringList movieFiles;
    QStringList subtitleFiles;
    QStringList styles;
    for (unsigned i = 0; parsed >= 0 && i < graph->nb_filters; ++i) {
        AVFilterContext *ctx = graph->filters[i];
        // The options belong to the filter's private data, which the search flag makes reachable
        // from the context. av_opt_get returns a newly allocated string, so it is copied and
        // freed; freeing null is allowed.
        const auto option = [ctx](const char *name) {
            uint8_t *value = nullptr;
            QString text;
            if (av_opt_get(ctx, name, AV_OPT_SEARCH_CHILDREN, &value) >= 0 && value)
                text = QString::fromUtf8(reinterpret_cast<const char *>(value));
            av_free(value);
            return text;
        };
        const QLatin1String name(ctx->filter->name);
        if (name == QLatin1String("movie"))
            movieFiles << option("filename");
        else if (name == QLatin1String("subtitles")) {
            subtitleFiles << option("filename");
            styles << option("force_style");
        }
    }
    avfilter_graph_free(&graph);
    // Checked after the graph is freed, because a failing check leaves the function at once. The
    // loop above tests the result itself and so skips a graph that failed to parse.
    QVERIFY2(parsed >= 0, graphText.constData());

    const QString temp = cacheDir + QLatin1String("/avs_temp");
    QStringList pictures = pngFiles(temp);
    QCOMPARE(pictures.size(), 2);
    QCOMPARE(movieFiles.size(), 1);
    // The picture's name is generated, so the test asks whether the parsed path names one of the
    // two saved files, and compares the folder part exactly.
    QVERIFY2(pictures.contains(QFileInfo(movieFiles.at(0)).fileName()),
             qPrintable(movieFiles.at(0)));
    QCOMPARE(QFileInfo(movieFiles.at(0)).path(), temp);
    QCOMPARE(subtitleFiles, QStringList{subtitle});
    // The filter splits its override at the commas in place, so only the
    // first field, the one that holds the font name, can be read back.
    QCOMPARE(styles, QStringList{QLatin1String("FontName=") + fontName});
}

// Two layers of escaping that have to be applied in this order. filterOptionValue puts a backslash
// before colon, quote, backslash and equals sign for the option parser; filterGraphText then
// quotes the result for the graph parser, which reads it first. An apostrophe cannot stand inside
// quotes, so Tom's closes them, adds an escaped one and opens them again.
void TestEffects::filterTextsPlain()
{
    QCOMPARE(VyrmScriptText::filterGraphText(
                 VyrmScriptText::filterOptionValue(QStringLiteral("/tmp/avs_temp/{0d5c}.png"))),
             QStringLiteral("'/tmp/avs_temp/{0d5c}.png'"));
    QCOMPARE(VyrmScriptText::filterOptionValue(QStringLiteral("a:b'c\\d=e")),
             QStringLiteral("a\\:b\\'c\\\\d\\=e"));
    QCOMPARE(VyrmScriptText::filterGraphText(QStringLiteral("Tom's")),
             QStringLiteral("'Tom'\\''s'"));
}

void TestEffects::goldenScripts_data()
{
    QTest::addColumn<QString>("project");
    QDirIterator it(QStringLiteral(VYRM_TEST_DATA "/effects"), {QStringLiteral("*.json")},
                    QDir::Files);
    QStringList projects;
    while (it.hasNext())
        projects << it.next();
    // The directory iterator promises no order, so the paths are sorted to keep the order of the
    // rows the same on every system.
    projects.sort();
    for (const QString &p : projects)
        QTest::newRow(qPrintable(QFileInfo(p).fileName())) << p;
    // An empty folder still gives one row, which the test reports as skipped, so missing projects
    // stay visible in the results.
    if (projects.isEmpty())
        QTest::newRow("none") << QString();
}

// A project through the command-line tool against its expected script, as
// the timeline goldens are (X.json, X.json.expected, optional X.json.args;
// @PATTERNS@ and @THREADS@), with a cache directory of its own for the
// watermark pictures: @CACHE@ stands for it and @UUID@ for a picture's name.
void TestEffects::goldenScripts()
{
    QFETCH(QString, project);
    if (project.isEmpty())
        QSKIP("no golden projects");
    QTemporaryDir out;
    const QString script = out.filePath(QStringLiteral("out.avs"));
    const QString cacheDir = out.filePath(QStringLiteral("cache"));
    // The program does not make the cache folder itself and fails when a picture cannot be saved,
    // so the folder has to exist before the run.
    QVERIFY(QDir().mkpath(cacheDir));
    QStringList args{QStringLiteral("timeline"),    project, QStringLiteral("-o"), script,
                     QStringLiteral("--cache-dir"), cacheDir};
    QFile argsFile(project + QLatin1String(".args"));
    if (argsFile.open(QIODevice::ReadOnly))
        args << QString::fromUtf8(argsFile.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The argument file is split at blanks only, which leaves its final line feed attached to the
    // last argument; trimming removes it.
    for (QString &a : args)
        a = a.trimmed();
    const ProgramRun run = runProgram(vyrmavsPath(), args, QString(), 60000);
    QVERIFY2(run.exitCode == 0, run.err.constData());

    QFile actualFile(script);
    QVERIFY(actualFile.open(QIODevice::ReadOnly));
    QString actual = QString::fromUtf8(actualFile.readAll());
    static const QRegularExpression uuid(
        QStringLiteral("\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}"));
    // Picture names differ in each run. They are replaced before the two branches below, so a
    // newly written expected file and a comparison both see the same marker.
    actual.replace(uuid, QLatin1String("@UUID@"));

    // Writes the expected file from the current output, with the machine's values turned back into
    // markers. The test fails on purpose afterwards, so a run that rewrites its expectations
    // cannot pass for a real comparison.
    if (TestLines::updatingGolden()) {
        QString got = actual;
        got.replace(cacheDir, QLatin1String("@CACHE@"));
        got.replace(VyrmAVSScriptGenerator(nullptr).getPrivateFilePath(),
                    QLatin1String("@PATTERNS@"));
        // Replaced together with the text in front of it, because the bare number of processors
        // could just as well be part of a size or a position in the script.
        got.replace(QLatin1String("threads = ") + QString::number(VyrmAvsScriptUtils::cpuNumber()),
                    QLatin1String("threads = @THREADS@"));
        QVERIFY(writeFile(project + QLatin1String(".expected"), got.toUtf8()));
        QFAIL("expected script rewritten (VYRM_UPDATE_GOLDEN)");
    }
    QFile expectedFile(project + QLatin1String(".expected"));
    QVERIFY(expectedFile.open(QIODevice::ReadOnly));
    QString expected = QString::fromUtf8(expectedFile.readAll());
    expected.replace(QLatin1String("@PATTERNS@"),
                     VyrmAVSScriptGenerator(nullptr).getPrivateFilePath());
    expected.replace(QLatin1String("@THREADS@"), QString::number(VyrmAvsScriptUtils::cpuNumber()));
    expected.replace(QLatin1String("@CACHE@"), cacheDir);

    const QStringList lines = linesOf(actual.toUtf8());
    const QStringList wanted = linesOf(expected.toUtf8());
    // Runs to the end of the longer script, and value() gives an empty string where the shorter
    // one has run out. The first line that differs is reported with its number counted from 1.
    for (int i = 0; i < std::max(wanted.size(), lines.size()); ++i)
        QVERIFY2(lines.value(i) == wanted.value(i),
                 qPrintable(QStringLiteral("line %1 differs:\n  got      %2\n  expected %3")
                                .arg(i + 1)
                                .arg(lines.value(i), wanted.value(i))));
}

// The watermark pictures are QPixmap objects, which need a QGuiApplication, so a plain
// QCoreApplication is not enough here.
VYRM_TEST_MAIN(QGuiApplication, TestEffects)

#include "tst_effects.moc"
