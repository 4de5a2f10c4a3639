// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Host property values read as numbers and switches: fractions round as Qt 5
// rounds them on every Qt version, checked on the values themselves and on
// every property the scripts read as an int or a switch.
#include "vyrmpropertyvalue.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {
// Adjacent string literals are joined at compile time, so VYRM_SOURCE_DIR must expand to a quoted
// literal. The folder supplies the showcase project and is also handed to each program run.
const QString kExamples = QStringLiteral(VYRM_SOURCE_DIR "/examples");

// Sets the value at a path of object keys and array indexes ("items/0/properties/zoom").
QJsonValue withValue(const QJsonValue &at, QStringList path, const QJsonValue &value)
{
    // The end of the path stops the recursion: the new value replaces whatever stood here,
    // whatever its type was.
    if (path.isEmpty())
        return value;
    // The path is passed by value, so taking a step off shortens only this call's copy and the
    // remainder goes to the next level.
    const QString step = path.takeFirst();
    // The step's meaning depends on the container found: "0" is an index in an array but a key in
    // an object.
    if (at.isArray()) {
        QJsonArray array = at.toArray();
        const int index = step.toInt();
        // The array must already hold this index, since nothing is appended here. JSON containers
        // are copies, so the changed child has to be stored back at each level on the way out.
        array[index] = withValue(array.at(index), path, value);
        return array;
    }
    // A missing value converts to an empty object, so absent keys along the path are created. That
    // is how "preferences/effect_compare" can be set whether or not the project already has it.
    QJsonObject object = at.toObject();
    object[step] = withValue(object.value(step), path, value);
    return object;
}

// The script a command writes for the showcase project with values set
// (path and JSON text pairs); names that differ between runs (picture names,
// the cache folder) are replaced.
QString scriptWith(const QString &command, int item, const QStringList &values)
{
    QFile source(kExamples + QLatin1String("/showcase.json"));
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("no showcase project");
    QJsonValue project = QJsonDocument::fromJson(source.readAll()).object();
    // Pairs are applied in order, each to the result of the one before, so a later pair wins over
    // an earlier one on the same path.
    for (int i = 0; i + 1 < values.size(); i += 2) {
        // The text is wrapped in an array because Qt 5's JSON parser accepts only an array or
        // object at the top level. A bare -4.5 becomes [-4.5] and is read back as element 0.
        const QByteArray json = QByteArray("[") + values.at(i + 1).toUtf8() + "]";
        project = withValue(project, values.at(i).split(QLatin1Char('/')),
                            QJsonDocument::fromJson(json).array().at(0));
    }
    // The folder and everything in it are deleted when this function returns, so the script has to
    // be read into a string before then.
    QTemporaryDir dir;
    const QString projectPath = dir.filePath(QStringLiteral("project.json"));
    QFile out(projectPath);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QJsonDocument(project.toObject()).toJson()) <= 0)
        return QStringLiteral("project not written");
    // Closing flushes the buffered text to disk; without it the program started below could read
    // an incomplete project.
    out.close();
    const QString script = dir.filePath(QStringLiteral("out.avs"));
    QStringList args{
        command,   projectPath, QStringLiteral("-o"), script, QStringLiteral("--cache-dir"),
        dir.path()};
    // The timeline command gets no item argument, so the item number in its rows has no effect.
    if (command != QLatin1String("timeline"))
        args << QStringLiteral("--item") << QString::number(item);
    // The project's relative names are the examples' own.
    const ProgramRun run = runProgram(vyrmavsPath(), args, kExamples);
    QFile written(script);
    // The exit code is tested first, so the output is opened only after a successful run. A
    // failure returns its exit code and error output in place of the script, where the line
    // comparison can print them.
    if (run.exitCode != 0 || !written.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 failed (%2): %3")
            .arg(command)
            .arg(run.exitCode)
            .arg(QString::fromUtf8(run.err));
    // Static, so the pattern is built once for the many runs. It matches lower-case hexadecimal
    // UUIDs in braces.
    static const QRegularExpression uuid(
        QStringLiteral("\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}"));
    // Each call has its own temporary folder, so without these replacements two runs with equal
    // values would still differ wherever the script mentions the folder or a generated name.
    return QString::fromUtf8(written.readAll())
        .replace(uuid, QStringLiteral("@UUID@"))
        .replace(dir.path(), QStringLiteral("@DIR@"));
}
} // namespace

// Both tests are data driven: Qt Test fills the table from the function ending in _data, then
// calls the matching slot once for each row. The first checks the conversions directly, the second
// checks them through the scripts the program writes.
class TestPropertyValue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void values_data();
    void values();
    void scriptProperties_data();
    void scriptProperties();
};

void TestPropertyValue::values_data()
{
    // Column names and types must match the QFETCH lines in values(). The number is what toInt
    // returns, ok is its success flag, and on is what toBool returns.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("on");

    // Halves go towards positive infinity, so -2.5 gives -2, where rounding away from zero would
    // give -3.
    QTest::newRow("-2.5 rounds up to -2") << QVariant(-2.5) << -2 << true << true;
    QTest::newRow("-1.5 rounds up to -1") << QVariant(-1.5) << -1 << true << true;
    // The switch follows the rounded number and not the raw one: -0.5 is not zero, but it rounds
    // to 0 and so reads as off.
    QTest::newRow("-0.5 rounds up to 0, off") << QVariant(-0.5) << 0 << true << false;
    QTest::newRow("-3.5 rounds up to -3") << QVariant(-3.5) << -3 << true << true;
    // This row and the next sit just either side of the half, showing that only an exact half is
    // affected by the direction of rounding.
    QTest::newRow("-2.4999 rounds to -2") << QVariant(-2.4999) << -2 << true << true;
    QTest::newRow("-2.5001 rounds to -3") << QVariant(-2.5001) << -3 << true << true;
    QTest::newRow("0.3 rounds to 0, off") << QVariant(0.3) << 0 << true << false;
    QTest::newRow("0.5 rounds up to 1") << QVariant(0.5) << 1 << true << true;
    QTest::newRow("2.5 rounds up to 3") << QVariant(2.5) << 3 << true << true;
    QTest::newRow("float -2.5 rounds up to -2") << QVariant(-2.5f) << -2 << true << true;
    QTest::newRow("float -0.5 is off") << QVariant(-0.5f) << 0 << true << false;
    QTest::newRow("-0.0 is off") << QVariant(-0.0) << 0 << true << false;
    // The sum rounds up to 2^40 + 1, which does not fit an int. Keeping the low 32 bits leaves 1,
    // so the expected number is 1.
    QTest::newRow("2^40 + 0.5 wraps like an int")
        << QVariant(1099511627776.5) << int(quint32(1099511627777LL)) << true << true;
    // Values with no usable integer still count as converted: the number is 0 and the switch is
    // off, but ok stays true.
    QTest::newRow("NaN reads as 0")
        << QVariant(std::numeric_limits<double>::quiet_NaN()) << 0 << true << false;
    QTest::newRow("infinity reads as 0")
        << QVariant(std::numeric_limits<double>::infinity()) << 0 << true << false;
    QTest::newRow("1e300 reads as 0") << QVariant(1e300) << 0 << true << false;
    QTest::newRow("int -3 stays") << QVariant(-3) << -3 << true << true;
    QTest::newRow("true is 1") << QVariant(true) << 1 << true << true;
    // Spaces around the digits are accepted in text.
    QTest::newRow("text -2 is -2") << QVariant(QStringLiteral(" -2 ")) << -2 << true << true;
    // Text is not rounded: a fraction fails the conversion and gives 0, yet the switch is on. For
    // text the switch therefore can't be derived from toInt.
    QTest::newRow("text -2.5 is no int") << QVariant(QStringLiteral("-2.5")) << 0 << false << true;
    QTest::newRow("text false is off") << QVariant(QStringLiteral("false")) << 0 << false << false;
    QTest::newRow("nothing") << QVariant() << 0 << false << false;
}

void TestPropertyValue::values()
{
    QFETCH(QVariant, value);
    QFETCH(int, number);
    QFETCH(bool, ok);
    QFETCH(bool, on);
    // Starts as the opposite of the expected flag, so a toInt that never wrote to it would fail
    // the comparison below.
    bool converted = !ok;
    QCOMPARE(VyrmPropertyValue::toInt(value, &converted), number);
    QCOMPARE(converted, ok);
    // The flag is optional, and leaving it out must not change the number.
    QCOMPARE(VyrmPropertyValue::toInt(value), number);
    QCOMPARE(VyrmPropertyValue::toBool(value), on);
}

void TestPropertyValue::scriptProperties_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("path");
    // The value as a JSON text with %1 for the number (an audio effect names
    // itself beside its parameter).
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("half");
    // Qt 5's reading of half, and Qt 6's where the script shows the difference.
    QTest::addColumn<QString>("qt5");
    // An empty text here means the script is not expected to tell the two readings apart, and
    // scriptProperties() then skips its last check.
    QTest::addColumn<QString>("qt6");
    // Other values the row needs, as path and JSON text pairs.
    QTest::addColumn<QStringList>("setup");

    // The defaults suit a plain number that needs no other values: the JSON is just the number and
    // the setup list is empty.
    const auto row = [](const char *command, int item, const QString &path, const char *half,
                        const char *qt5, const char *qt6, const char *json = "%1",
                        const QStringList &setup = {}) {
        QTest::addRow("%s %s = %s", command, qPrintable(path), half)
            << QString::fromUtf8(command) << item << path << QString::fromUtf8(json)
            << QString::fromUtf8(half) << QString::fromUtf8(qt5) << QString::fromUtf8(qt6) << setup;
    };
    const auto at = [](const char *prefix, const char *key) -> QString {
        return QString::fromUtf8(prefix) + QString::fromUtf8(key);
    };
    const char *item0 = "items/0/properties/";
    // Setup for the timeline rows of rw and rh, which are tested with the item turned by 90.
    const QStringList rotated{QStringLiteral("items/0/properties/rotationangel"),
                              QStringLiteral("90")};
    const QStringList compare{QStringLiteral("preferences/effect_compare"), QStringLiteral("true")};
    // The first item: a video with every effect group.
    row("timeline", 0, at(item0, "rw"), "-4.5", "-4", "-5", "%1", rotated);
    row("timeline", 0, at(item0, "rh"), "-4.5", "-4", "-5", "%1", rotated);
    row("segment", 0, at(item0, "rw"), "-4.5", "-4", "");
    row("timeline", 0, at(item0, "zoom"), "-0.5", "0", "");
    row("timeline", 0, at(item0, "useaudio"), "-0.5", "0", "1");
    row("timeline", 0, at(item0, "deinterlace"), "-0.5", "0", "1");
    row("timeline", 0, at(item0, "fliphorizontal"), "-0.5", "0", "1");
    // The trailing space belongs to the key. Splitting the path keeps it; trimming it would make
    // withValue() add a new key and leave the real one untouched.
    row("timeline", 0, at(item0, "flipvertical "), "-0.5", "0", "1");
    row("timeline", 0, at(item0, "rotationangel"), "-89.5", "-89", "");
    const char *crop = "items/0/effects/groups/Crop/data/";
    row("timeline", 0, at(crop, "crop_left"), "-4.5", "-4", "-5", "%1", compare);
    row("timeline", 0, at(crop, "crop_top"), "-4.5", "-4", "-5", "%1", compare);
    // Rounding -0.5 gives 0 upwards and -1 away from zero. For a switch the second reading is
    // simply on, so those rows carry 1 instead of -1.
    row("timeline", 0, at(crop, "crop_width"), "-0.5", "0", "-1");
    row("timeline", 0, at(crop, "crop_height"), "-0.5", "0", "-1");
    row("timeline", 0, at(crop, "crop_rotation_now"), "-89.5", "-89", "");
    row("timeline", 0, at(crop, "crop_rotation_nowx"), "-179.5", "-179", "");
    row("timeline", 0, at(crop, "crop_rotation_nowy"), "-179.5", "-179", "");
    row("timeline", 0, QStringLiteral("items/0/effects/groups/Effect/items/0/data/id"), "-1.5",
        "-1", "");
    const char *colour = "items/0/effects/groups/Color/data/";
    row("timeline", 0, at(colour, "bcs_brightness"), "-2.5", "-2", "-3");
    row("timeline", 0, at(colour, "bcs_contrast"), "-2.5", "-2", "-3");
    row("timeline", 0, at(colour, "bcs_saturation"), "-2.5", "-2", "-3");
    const char *sub = "items/0/effects/groups/Subtitle/items/0/data/";
    row("timeline", 0, at(sub, "sub_transparency"), "-2.5", "-2", "");
    row("timeline", 0, at(sub, "sub_fromfile"), "-0.5", "0", "1");
    row("timeline", 0, at(sub, "sub_use_custom_style"), "-0.5", "0", "1");
    row("timeline", 0, at(sub, "sub_vposition"), "-2.5", "-2", "");
    row("timeline", 0, at(sub, "sub_fontsize"), "-2.5", "-2", "-3");
    row("timeline", 0, at(sub, "sub_framesize"), "-2.5", "-2", "-3");
    row("timeline", 0, at(sub, "sub_linemargin"), "-2.5", "-2", "-3");
    const char *audio = "items/0/effects/groups/Audio/items/0/data/";
    row("timeline", 0, at(audio, "fordub"), "-0.5", "0", "1");
    row("timeline", 0, at(audio, "audio_isfile"), "-0.5", "0", "");
    row("timeline", 0, at(audio, "trackid"), "-2.5", "-2", "-3");
    row("timeline", 0, at(audio, "play_loop"), "-0.5", "0", "1");
    row("timeline", 0, QStringLiteral("items/2/properties/trackid"), "-2.5", "-2", "-3");
    row("timeline", 0, QStringLiteral("final/groups/Audio/items/0/data/trackid"), "-2.5", "-2",
        "-3");
    row("timeline", 0, QStringLiteral("final/groups/Audio/items/0/data/play_loop"), "-0.5", "0",
        "1");
    const char *joint = "joints/0/groups/Transition/data/";
    row("timeline", 0, at(joint, "trans_length"), "-0.5", "0", "");
    // A positive half rounds to 2 under both readings, so there is no differing script to ask for.
    row("timeline", 0, at(joint, "_checkstate"), "1.5", "2", "");

    // The single-item scripts.
    row("direct", 0, at(item0, "useaudio"), "-0.5", "0", "1");
    row("direct", 0, at(item0, "usenovfr"), "-0.5", "0", "1");
    row("direct", 0, at(item0, "trackid"), "-2.5", "-2", "-3");
    // The item number and the index in the path must agree, or the value would be changed on one
    // item and the script written for another.
    row("audio-effect", 4, QStringLiteral("items/4/properties/trackid"), "-2.5", "-2", "-3");
    // The path ends at the effect itself, so each row replaces the whole object, including any
    // parameters the showcase gave it.
    const QString effect = QStringLiteral("items/4/effects/audioEffect");
    // Speeds and delays at or below their floors write the floor.
    const auto audioEffect = [&](const char *name, const char *key, const char *more = "",
                                 const char *qt6 = "-3", const char *half = "-2.5",
                                 const char *qt5 = "-2") {
        // The number's place has to survive this first filling, so %3 is replaced by the text
        // "%1". All four arguments go in with one call, which does not look again at inserted
        // text. Audio_Speed yields {"audio_speed_factor": %1} as its data, and scriptProperties()
        // puts -2.5 there later.
        const QString json =
            QStringLiteral(R"({"name": "%1", "checked": true, "data": {"%2": %3%4}})")
                .arg(QString::fromUtf8(name), QString::fromUtf8(key), QStringLiteral("%1"),
                     QString::fromUtf8(more));
        QTest::addRow("audio-effect %s %s", name, key)
            << QStringLiteral("audio-effect") << 4 << effect << json << QString::fromUtf8(half)
            << QString::fromUtf8(qt5) << QString::fromUtf8(qt6) << QStringList();
    };
    audioEffect("Audio_Normalize", "audio_normalize_maxLevel");
    audioEffect("Audio_Speed", "audio_speed_factor", "", "");
    // The extra text starts with a comma because it is pasted straight after the number, inside
    // the data object.
    audioEffect("Audio_Fade_Inout", "audio_fade_in", R"(, "audio_fade_in_enable": true)");
    audioEffect("Audio_Fade_Inout", "audio_fade_out", R"(, "audio_fade_out_enable": true)");
    audioEffect("Audio_BandPass", "audio_bandpass_requency");
    audioEffect("Audio_BandPass", "audio_bandpass_steepness", R"(, "audio_bandpass_type": 2)");
    for (const char *key :
         {"audio_echo_gainin", "audio_echo_gainout", "audio_echo_delay", "audio_echo_decay"})
        audioEffect("Audio_Echo", key);
    // strcmp returns nonzero for different texts, so the condition holds for keys that are neither
    // the delay nor the speed. Those expect -3 to show, while the two exceptions get an empty
    // text.
    for (const char *key : {"audio_flanger_gainin", "audio_flanger_gainout", "audio_flanger_delay",
                            "audio_flanger_speed", "audio_flanger_decay"})
        audioEffect("Audio_Flanger", key, "",
                    std::strcmp(key, "audio_flanger_delay") &&
                            std::strcmp(key, "audio_flanger_speed")
                        ? "-3"
                        : "");
    for (const char *key : {"audio_chorus_gainin", "audio_chorus_gainout", "audio_chorus_delay",
                            "audio_chorus_decay"})
        audioEffect("Audio_Chorus", key);
    // Here the enabling switch is the value under test and the fade length is the fixed companion,
    // the reverse of the fade rows above.
    audioEffect("Audio_Fade_Inout", "audio_fade_in_enable", R"(, "audio_fade_in": 50)", "1", "-0.5",
                "0");
    audioEffect("Audio_BandPass", "audio_bandpass_type", "", "-1", "-0.5", "0");
}

// A half in a property writes the script of Qt 5's reading of it; where the
// script shows the value, Qt 6's own reading would write another.
void TestPropertyValue::scriptProperties()
{
    QFETCH(QString, command);
    QFETCH(int, item);
    QFETCH(QString, path);
    QFETCH(QString, json);
    QFETCH(QString, half);
    QFETCH(QString, qt5);
    QFETCH(QString, qt6);
    QFETCH(QStringList, setup);
    // The tested value comes after the setup pairs, so it is set last. Each call runs the program
    // afresh on a newly written project.
    const auto script = [&](const QString &value) {
        return scriptWith(command, item, setup + QStringList{path, json.arg(value)});
    };
    const QStringList withHalf = script(half).split(QLatin1Char('\n'));
    const QStringList withQt5 = script(qt5).split(QLatin1Char('\n'));
    // The loop runs to the longer script; value() returns an empty text past the end of the
    // shorter one instead of failing on the index.
    for (int i = 0; i < std::max(withHalf.size(), withQt5.size()); ++i)
        QVERIFY2(withHalf.value(i) == withQt5.value(i),
                 qPrintable(QStringLiteral("line %1 differs:\n  got      %2\n  expected %3")
                                .arg(i + 1)
                                .arg(withHalf.value(i), withQt5.value(i))));
    // Reached only when the half matched. It proves the row can detect wrong rounding: if -3 wrote
    // the same script as -2, the match for -2.5 would mean nothing. Joining with the same
    // separator restores the full text for the comparison.
    if (!qt6.isEmpty())
        QVERIFY2(script(qt6) != withQt5.join(QLatin1Char('\n')),
                 "Qt 6's reading writes the same script: the row shows nothing");
}

VYRM_TEST_MAIN(QGuiApplication, TestPropertyValue)

#include "tst_propertyvalue.moc"
