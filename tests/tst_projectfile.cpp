// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "testsupport.h"

#include "vyreffectmodel.h"
#include "vyreffectmodeljson.h"
#include "vyrmprojectfile.h"
#include "vyrpref.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Builds the text from the inside out: each pass wraps what is there in one more object with a
// one-element "items" array. A depth of 2 gives {"items": [{"items": [{}]}]} as the Audio group,
// so depth counts the arrays below the group, and 0 leaves the group an empty object.
QByteArray nestedItems(int depth)
{
    // The innermost item is empty, so nothing but the depth can make the project wrong.
    QByteArray json = "{}";
    for (int i = 0; i < depth; ++i)
        json = "{\"items\": [" + json + "]}";
    return "{\"final\": {\"groups\": {\"Audio\": " + json + "}}}";
}

} // namespace

// Qt Test calls the private slots by name. Each test makes its own VyrmProjectFile or runs the
// program as a separate process, so the preference store is the state that could pass from one
// test to the next.
class TestProjectFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row. The store is
    // reached through static calls and outlives a project object, so without the reset the
    // effect_compare set by fullProject() could still be there when fileErrors() expects it unset.
    void init() { VyrPref::clear(); }

    // Qt Test pairs a slot with its table by name: errors_data() runs first, then errors() once
    // per row. Renaming one without the other leaves the test without its data.
    void errors_data();
    void errors();
    void fileErrors();
    void fullProject();
    void defaultsAndPadding();
    void relativeNames();
    void exampleProject();
    void everyTruncation();
    void itemIndex_data();
    void itemIndex();
    void timelineCommand_data();
    void timelineCommand();
    void timelineHelp();
};

// Each row pairs a faulty project with the full error text it must give. Errors in the content
// start with the path of the offending value, with array positions counted from 0. Apart from the
// fault under test a row should be valid, or another check may answer first.
void TestProjectFile::errors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    // The offset counts the characters the parser has taken, not the index of the bad one: the "i"
    // has index 0 and is reported as 1. With no input at all, as in the next row, it stays 0.
    QTest::newRow("not JSON") << QByteArray("items: []")
                              << QStringLiteral("not JSON at offset 1: illegal value");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("not JSON at offset 0: illegal value");
    // The text is 39 bytes long and the offset is 40, so a reported offset can lie past the end of
    // the input and must not be used as an index without a check.
    QTest::newRow("truncated") << QByteArray("{\"items\": [{\"properties\": {\"url\": \"/m/a")
                               << QStringLiteral("not JSON at offset 40: unterminated string");
    // 1e400 is beyond the range of a double, so the parser itself refuses it and the integer check
    // on width is not reached. Offset 26 is just after the number, which takes up bytes 21 to 25.
    QTest::newRow("number out of range") << QByteArray("{\"output\": {\"width\": 1e400}}")
                                         << QStringLiteral("not JSON at offset 26: illegal number");
    // The parser stops at the 1025th bracket, so the other 3975 are not looked at. This limit
    // belongs to the JSON text as a whole and is separate from the limit on nested items tested
    // further down.
    QTest::newRow("deeply nested JSON")
        << QByteArray(5000, '[')
        << QStringLiteral("not JSON at offset 1025: too deeply nested document");
    // Well-formed JSON is not enough: the root must be an object. There is no key to name here, so
    // the path reads "top level".
    QTest::newRow("top level array")
        << QByteArray("[]") << QStringLiteral("top level: expected an object, found an array");

    // Unknown keys are errors at every level tested here, so a misspelt name is reported instead
    // of leaving a default in force unnoticed.
    QTest::newRow("unknown top-level key")
        << QByteArray("{\"item\": []}") << QStringLiteral("item: unknown key");
    QTest::newRow("unknown output key")
        << QByteArray("{\"output\": {\"fps\": 25}}") << QStringLiteral("output.fps: unknown key");
    // The first item is empty and valid, which makes the path prove that the index is that of the
    // faulty item.
    QTest::newRow("unknown item key") << QByteArray("{\"items\": [{}, {\"effect\": {}}]}")
                                      << QStringLiteral("items[1].effect: unknown key");
    QTest::newRow("unknown model key")
        << QByteArray("{\"final\": {\"group\": {}}}") << QStringLiteral("final.group: unknown key");
    // Two items leave room for one joint, so the count of joints is right and the group name is
    // the only fault.
    QTest::newRow("unknown group")
        << QByteArray("{\"items\": [{}, {}], \"joints\": [{\"groups\": {\"Transitions\": {}}}]}")
        << QStringLiteral("joints[0].groups.Transitions: unknown group (Audio, Color, Crop, "
                          "Effect, Subtitle, Transition or Watermark)");
    QTest::newRow("unknown group item key")
        << QByteArray("{\"items\": [{\"effects\": {\"groups\": {\"Crop\": {\"check\": true}}}}]}")
        << QStringLiteral("items[0].effects.groups.Crop.check: unknown key");
    QTest::newRow("unknown key of a group's item")
        << QByteArray("{\"final\": {\"groups\": {\"Audio\": {\"items\": [{}, {\"date\": {}}]}}}}")
        << QStringLiteral("final.groups.Audio.items[1].date: unknown key");
    QTest::newRow("unknown audio effect key")
        << QByteArray("{\"final\": {\"audioEffect\": {\"items\": []}}}")
        << QStringLiteral("final.audioEffect.items: unknown key");
    QTest::newRow("unknown preference")
        << QByteArray("{\"preferences\": {\"effect_compar\": true}}")
        << QStringLiteral("preferences.effect_compar: unknown key");
    QTest::newRow("control characters in a key stay on one line")
        << QByteArray("{\"a\\nb\": 1}") << QStringLiteral("a\\u000ab: unknown key");

    QTest::newRow("property of the wrong type")
        << QByteArray("{\"items\": [{}, {}, {\"properties\": {\"zoom\": [1]}}]}")
        << QStringLiteral("items[2].properties.zoom: expected a number, a bool or a string, "
                          "found an array");
    // Null is refused as the value of a property, although it is accepted in place of a whole
    // joint, "effects" or "final".
    QTest::newRow("null property")
        << QByteArray("{\"items\": [{\"properties\": {\"url\": null}}]}")
        << QStringLiteral("items[0].properties.url: expected a number, a bool or a string, "
                          "found null");
    QTest::newRow("dvd parameter of the wrong type")
        << QByteArray("{\"items\": [{\"dvdParams\": {\"pgc\": {}}}]}")
        << QStringLiteral("items[0].dvdParams.pgc: expected a number, a bool or a string, "
                          "found an object");
    // Numbers in quotes are not converted for the output's typed fields. Properties are looser:
    // they take a number, a bool or a string and keep it as it was written.
    QTest::newRow("width as text")
        << QByteArray("{\"output\": {\"width\": \"1280\"}}")
        << QStringLiteral("output.width: expected a number, found a string");
    QTest::newRow("width not whole") << QByteArray("{\"output\": {\"width\": 12.5}}")
                                     << QStringLiteral("output.width: expected an integer");
    // 3000000000 is a whole number but above 2147483647, the largest 32-bit int. It gets the same
    // message as a fraction instead of wrapping to a negative width.
    QTest::newRow("width beyond int") << QByteArray("{\"output\": {\"width\": 3000000000}}")
                                      << QStringLiteral("output.width: expected an integer");
    QTest::newRow("flag as number")
        << QByteArray("{\"output\": {\"audioOnly\": 1}}")
        << QStringLiteral("output.audioOnly: expected true or false, found a number");
    QTest::newRow("picture name as number")
        << QByteArray("{\"output\": {\"headImage\": 3}}")
        << QStringLiteral("output.headImage: expected a string, found a number");
    QTest::newRow("items not an array")
        << QByteArray("{\"items\": {}}") << QStringLiteral("items: expected an array");
    QTest::newRow("item not an object")
        << QByteArray("{\"items\": [3]}")
        << QStringLiteral("items[0]: expected an object, found a number");
    QTest::newRow("checked as text")
        << QByteArray("{\"final\": {\"groups\": {\"Crop\": {\"checked\": \"yes\"}}}}")
        << QStringLiteral("final.groups.Crop.checked: expected true or false, found a string");
    // The three states are those fullProject() reads back: 0 for "checked": false, 2 for
    // "checked": true, and 1, which has no "checked" form.
    QTest::newRow("check state out of range")
        << QByteArray("{\"final\": {\"groups\": {\"Crop\": {\"checkState\": 3}}}}")
        << QStringLiteral("final.groups.Crop.checkState: expected 0, 1 or 2");
    // Both keys set the same state and could contradict each other, as true (2) and 1 do here, so
    // giving both is an error instead of one quietly winning.
    QTest::newRow("checked and checkState")
        << QByteArray(
               "{\"final\": {\"groups\": {\"Crop\": {\"checked\": true, \"checkState\": 1}}}}")
        << QStringLiteral(
               "final.groups.Crop.checkState: give either \"checked\" or \"checkState\"");
    QTest::newRow("parameter of the wrong type")
        << QByteArray("{\"final\": {\"groups\": {\"Crop\": {\"data\": {\"crop_left\": [10]}}}}}")
        << QStringLiteral("final.groups.Crop.data.crop_left: expected a number, a bool or a "
                          "string, found an array");
    QTest::newRow("audio id not whole")
        << QByteArray("{\"final\": {\"embeddedAudioId\": 1.5}}")
        << QStringLiteral("final.embeddedAudioId: expected an integer");
    QTest::newRow("effect name as number")
        << QByteArray("{\"final\": {\"audioEffect\": {\"name\": 1}}}")
        << QStringLiteral("final.audioEffect.name: expected a string, found a number");
    // The array that goes one level too deep is the one named. If the limit were 2, three arrays
    // would be built and the path would end in Audio.items[0].items[0].items. Each level costs an
    // object and an array of JSON nesting, so with a limit much above 500 the parser's own depth
    // error would come first and this row would fail.
    QTest::newRow("items nested too deeply")
        << nestedItems(VyrEffectModelJson::MaxItemDepth + 1)
        << QStringLiteral("final.groups.Audio") +
               QStringLiteral(".items[0]").repeated(VyrEffectModelJson::MaxItemDepth) +
               QStringLiteral(".items: items nested too deeply");
    QTest::newRow("joint not an object")
        << QByteArray("{\"items\": [{}, {}], \"joints\": [true]}")
        << QStringLiteral("joints[0]: expected an object, found a bool");
    // Nulls count as joints too. Two items have one gap between them, so a second entry has no
    // place even if it asks for nothing.
    QTest::newRow("more joints than gaps")
        << QByteArray("{\"items\": [{}, {}], \"joints\": [null, null]}")
        << QStringLiteral("joints: 2 joints for 2 items (at most one between two neighbouring "
                          "items)");
    QTest::newRow("pattern file as number")
        << QByteArray("{\"transitions\": {\"Dissolve\": 1}}")
        << QStringLiteral("transitions.Dissolve: expected a string, found a number");
    // The value must be a bare file name: a path that climbs out of the pattern folder is refused
    // when the project is read.
    QTest::newRow("pattern file outside the pattern folder")
        << QByteArray("{\"transitions\": {\"Dissolve\": \"../../x.avs\"}}")
        << QStringLiteral("transitions.Dissolve: expected a file name in the pattern folder");
    QTest::newRow("preference as text")
        << QByteArray("{\"preferences\": {\"effect_compare\": \"true\"}}")
        << QStringLiteral("preferences.effect_compare: expected true or false, found a string");

    // A name no file can have, in every field that names a file: a NUL ends
    // it early, a lone surrogate reaches the disk as "?".
    const struct
    {
        // Used only in the row's name, to tell which field failed.
        const char *field;
        const char *json; // @ is where the name goes
        // Where the error must point. It has to match the place of the @ in the JSON beside it.
        const char *path;
    } names[] = {
        {"url", R"({"items": [{"properties": {"url": "@"}}]})", "items[0].properties.url"},
        {"dvdParams", R"({"items": [{"dvdParams": {"pgc": "@"}}]})", "items[0].dvdParams.pgc"},
        {"audio_url",
         R"({"items": [{"effects": {"groups": {"Audio": {"items": [{"data": {"audio_url": "@"}}]}}}}]})",
         "items[0].effects.groups.Audio.items[0].data.audio_url"},
        {"sub_url",
         R"({"final": {"groups": {"Subtitle": {"items": [{"data": {"sub_url": "@"}}]}}}})",
         "final.groups.Subtitle.items[0].data.sub_url"},
        {"watermark picture",
         R"({"final": {"groups": {"Watermark": {"items": [{"data": {"kind": "image", "image": "@"}}]}}}})",
         "final.groups.Watermark.items[0].data.image"},
        {"headImage", R"({"output": {"headImage": "@"}})", "output.headImage"},
        {"tailImage", R"({"output": {"tailImage": "@"}})", "output.tailImage"},
        {"markFile1", R"({"output": {"markFile1": "@"}})", "output.markFile1"},
        {"markFile2", R"({"output": {"markFile2": "@"}})", "output.markFile2"},
        {"pattern file", R"({"transitions": {"Dissolve": "@"}})", "transitions.Dissolve"},
        {"effect name", R"({"final": {"audioEffect": {"name": "@"}}})", "final.audioEffect.name"},
    };
    // The texts hold JSON escapes, not the characters themselves: a real NUL would end the C
    // string early. A surrogate pair is a high half followed by a low half, so the reversed pair
    // is two lone halves and must be refused although both kinds are present.
    const struct
    {
        const char *name;
        const char *text;
        // Put into the expected message word for word. The NUL entry shows the escape as six
        // visible characters.
        const char *why;
    } texts[] = {{"NUL", "/m/a\\u0000b.mp4", "a NUL character (\\u0000)"},
                 {"lone high surrogate", "/m/a\\ud800b.mp4", "a lone surrogate (not Unicode text)"},
                 {"lone low surrogate", "/m/\\udc00", "a lone surrogate (not Unicode text)"},
                 {"reversed pair", "/m/\\udc00\\ud800", "a lone surrogate (not Unicode text)"}};
    // Eleven fields times four texts give 44 rows. A new field that names a file needs just one
    // more entry in the first table.
    for (const auto &n : names) {
        for (const auto &t : texts) {
            QTest::addRow("%s with a %s", n.field, t.name)
                << QByteArray(n.json).replace('@', t.text)
                << QLatin1String(n.path) + QLatin1String(": the text holds ") +
                       QLatin1String(t.why) +
                       QLatin1String(", which no file name or script can hold");
        }
    }

    // The output's format has no zero or negative form.
    for (const char *key : {"width", "height", "channels", "samplesPerSec", "bitsPerSample"}) {
        // 0 is the value just below the limit, and -1 shows that the sign is not dropped.
        for (const char *value : {"0", "-1"})
            QTest::addRow("%s %s", key, value)
                << QByteArray("{\"output\": {\"") + key + "\": " + value + "}}"
                << QLatin1String("output.") + QLatin1String(key) +
                       QLatin1String(": expected 1 or more");
    }
    // The rate may be a fraction such as 29.97, so its limit is "more than 0" and not "1 or more"
    // as for the whole-number fields.
    for (const char *value : {"0", "-25"})
        QTest::addRow("frameRate %s", value)
            << QByteArray("{\"output\": {\"frameRate\": ") + value + "}}"
            << QStringLiteral("output.frameRate: expected more than 0 frames a second");
    // 0 seconds is allowed, unlike a width of 0, so only the negative value has a row.
    for (const char *key : {"waterMarkSeconds", "headSeconds", "tailSeconds"})
        QTest::addRow("%s -1", key) << QByteArray("{\"output\": {\"") + key + "\": -1}}"
                                    << QLatin1String("output.") + QLatin1String(key) +
                                           QLatin1String(": expected 0 or more seconds");
}

// Besides the message, this checks that a refused project shows nothing of what was read before
// the fault. That matters in rows such as "unknown item key", where a valid item comes before the
// bad one.
void TestProjectFile::errors()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    VyrmProjectFile project;
    QVERIFY(!project.loadJson(json));
    QCOMPARE(project.errorString(), error);
    QVERIFY(project.items().isEmpty());
    QVERIFY(!project.finalModel());
}

// Covers what load() adds to loadJson(): opening the file, the size limit and the file's name in
// front of the message. One object is used for every failure, so each load must replace the error
// text of the one before.
void TestProjectFile::fileErrors()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    VyrmProjectFile project;

    // The text after "cannot open: " comes from the system and can differ between machines, so
    // only the start is compared.
    const QString missing = dir.filePath(QStringLiteral("missing.json"));
    QVERIFY(!project.load(missing));
    QVERIFY2(project.errorString().startsWith(missing + QLatin1String(": cannot open: ")),
             qPrintable(project.errorString()));

    // A large file is refused before it is parsed.
    const QString huge = dir.filePath(QStringLiteral("huge.json"));
    // The blanks alone fill the limit and the 13 bytes around them exceed it. Blanks are legal
    // JSON and the items array is empty, so without the size check this file would load. The
    // expected message spells the limit out and has to change along with MaxFileSize.
    QVERIFY(
        writeFile(huge, "{\"items\": [" + QByteArray(VyrmProjectFile::MaxFileSize, ' ') + "]}"));
    QVERIFY(!project.load(huge));
    QCOMPARE(project.errorString(), huge + QStringLiteral(": larger than 16777216 bytes"));

    // This message has two parts to locate the fault: the file, then the path inside it that
    // loadJson() gives.
    const QString bad = dir.filePath(QStringLiteral("bad.json"));
    QVERIFY(writeFile(bad, "{\"items\": [{\"properties\": {\"zoom\": null}}]}"));
    QVERIFY(!project.load(bad));
    QCOMPARE(project.errorString(),
             bad + QStringLiteral(": items[0].properties.zoom: expected a number, a bool or a "
                                  "string, found null"));

    // A failed file leaves the preference store alone.
    QVERIFY(writeFile(bad, "{\"preferences\": {\"effect_compare\": true}, \"items\": 1}"));
    QVERIFY(!project.load(bad));
    // An invalid variant means the key is not set at all, which is stricter than finding false.
    // The preference in the file is valid, so storing it as soon as it was read would fail here.
    QVERIFY(!VyrPref::value(QStringLiteral("effect_compare")).isValid());
}

// Loads one project that uses many parts of the format together, then reads the values back
// through the project, its effect models and the preference store.
void TestProjectFile::fullProject()
{
    // A raw string, so the quotes need no escapes. The second and third items have no "effects"
    // and the second joint is null, which gives the later checks both present and absent models.
    const QByteArray json = R"({
      "output": { "width": 1280, "height": 720, "frameRate": 29.97, "channels": 6,
                  "samplesPerSec": 44100, "bitsPerSample": 24, "audioOnly": true,
                  "halveTransitions": false, "scrollWaterMark": true, "waterMarkSeconds": 7,
                  "markFile1": "/m/1.png", "markFile2": "/m/2.png",
                  "headImage": "/m/h.png", "headSeconds": 3,
                  "tailImage": "/m/t.png", "tailSeconds": 4 },
      "items": [
        { "properties": { "url": "/media/a.mp4", "type": "video", "useaudio": true,
                          "ss": 0, "t": 10.5, "audiovolume": "1.5" },
          "dvdParams": { "pgc": "3", "angle": 1 },
          "effects": {
            "embeddedAudioId": 128,
            "groups": {
              "Crop": { "checked": true, "data": { "crop_left": 10, "crop_width": "source_val" } },
              "Audio": { "checked": true, "items": [
                { "checked": true, "data": { "fordub": true, "audio_url": "/m/a.mp3" } },
                { "checkState": 1 } ] }
            },
            "audioEffect": { "name": "Audio_Echo", "checked": true,
                             "data": { "audio_echo_gainin": 80 } } } },
        { "properties": { "url": "/media/b.png", "type": "image" } },
        { "properties": { "url": "/media/c.mp3", "type": "audio" } }
      ],
      "joints": [ { "groups": { "Transition": { "checked": true,
                    "data": { "_checkstate": 2, "trans_pattern": "Dissolve", "trans_length": 1000 } } } },
                  null ],
      "final": { "groups": { "Color": { "checked": false, "data": { "bcs_brightness": -5 } } } },
      "transitions": { "Dissolve": "Dissolve.pat" },
      "preferences": { "effect_compare": true }
    })";
    VyrmProjectFile project;
    QVERIFY2(project.loadJson(json), qPrintable(project.errorString()));

    const VideoAudioInfo &out = project.output();
    QCOMPARE(out.width, 1280);
    QCOMPARE(out.height, 720);
    QCOMPARE(out.frameRate, 29.97);
    QCOMPARE(out.channels, 6);
    QCOMPARE(out.samplesPerSec, 44100);
    QCOMPARE(out.bitsPerSample, 24);
    QCOMPARE(out.audioOnly, true);
    QCOMPARE(out.halveTransitions, false);
    QCOMPARE(out.scrollWaterMark, true);
    QCOMPARE(out.waterMarkSeconds, 7);
    QCOMPARE(out.markFile1, QStringLiteral("/m/1.png"));
    QCOMPARE(out.markFile2, QStringLiteral("/m/2.png"));
    QCOMPARE(out.headImage, QStringLiteral("/m/h.png"));
    QCOMPARE(out.headSeconds, 3);
    QCOMPARE(out.tailImage, QStringLiteral("/m/t.png"));
    QCOMPARE(out.tailSeconds, 4);
    QCOMPARE(out.extraInt1, 300); // not in the file: the record's default

    QCOMPARE(project.items().size(), 3);
    const MediaInfo &video = project.items().at(0);
    // Values keep their JSON type.
    QCOMPARE(video.properties.value(QStringLiteral("url")).userType(), int(QMetaType::QString));
    QCOMPARE(video.properties.value(QStringLiteral("useaudio")).userType(), int(QMetaType::Bool));
    // A whole number arrives as an int and one with a fraction as a double: 0 for "ss" against
    // 10.5 for "t". Code that tests the type of a number must be ready for both.
    QCOMPARE(video.properties.value(QStringLiteral("ss")).userType(), int(QMetaType::Int));
    QCOMPARE(video.properties.value(QStringLiteral("t")).userType(), int(QMetaType::Double));
    QCOMPARE(video.properties.value(QStringLiteral("t")).toDouble(), 10.5);
    QCOMPARE(video.properties.value(QStringLiteral("audiovolume")).toString(),
             QStringLiteral("1.5"));
    QCOMPARE(video.dvdParams.value(QStringLiteral("pgc")).toString(), QStringLiteral("3"));
    QCOMPARE(video.dvdParams.value(QStringLiteral("angle")).toInt(), 1);

    VyrEffectModel *model = video.effectModel;
    // The lines below use the pointer, so a missing model must stop the test here.
    QVERIFY(model);
    QCOMPARE(model->getEmbededAudioID(), 128);
    // Index -1 stands for the group itself, and indexes from 0 for the items in it. Data 10 holds
    // the check state, where "checked": true is read back as 2.
    QCOMPARE(model->getDataItem(QStringLiteral("Crop"), -1)->data(10).toInt(), 2);
    QCOMPARE(model->data(QStringLiteral("crop_left"), QStringLiteral("Crop")).toInt(), 10);
    // Parameters of one group may differ in type: crop_left is a number and crop_width a text, and
    // neither is converted to match the other.
    QCOMPARE(model->data(QStringLiteral("crop_width"), QStringLiteral("Crop")).toString(),
             QStringLiteral("source_val"));
    QCOMPARE(model->childCount(QStringLiteral("Audio")), 2);
    QCOMPARE(model->getDataItem(QStringLiteral("Audio"), 0)->data(QStringLiteral("fordub")),
             QVariant(true));
    // The second audio item gives only "checkState": 1, and that middle state must survive instead
    // of being rounded to on or off.
    QCOMPARE(model->getDataItem(QStringLiteral("Audio"), 1)->data(10).toInt(), 1);
    QVERIFY(model->getValidAudioEffectItem());
    QCOMPARE(model->getValidAudioEffectItem()->effectName, QStringLiteral("Audio_Echo"));
    QCOMPARE(model->getValidAudioEffectItem()->data(QStringLiteral("audio_echo_gainin")).toInt(),
             80);
    // An item without "effects" gets a null pointer, not an empty model, so users of the items
    // must test for it.
    QVERIFY(!project.items().at(1).effectModel);

    // Three items have two gaps. The null given for the second gap stays in the list as a null
    // pointer, which keeps a joint's index equal to that of the item before it.
    QCOMPARE(project.joints().size(), 2);
    QVERIFY(project.joints().at(0));
    QCOMPARE(
        project.joints().at(0)->data(QStringLiteral("trans_length"), QStringLiteral("Transition")),
        QVariant(1000));
    QVERIFY(!project.joints().at(1));

    QVERIFY(project.finalModel());
    // A group that is switched off still counts as given: the final model exists and the group's
    // state is 0.
    QCOMPARE(project.finalModel()->getDataItem(QStringLiteral("Color"), -1)->data(10).toInt(), 0);
    QCOMPARE(project.transParser().patternFile(QStringLiteral("Dissolve")),
             QStringLiteral("Dissolve.pat"));
    // Asking for a pattern the project does not list gives an empty string.
    QCOMPARE(project.transParser().patternFile(QStringLiteral("Wipe")), QString());
    // A successful load writes the preferences to the shared store, which is why init() has to
    // clear it.
    QCOMPARE(VyrPref::value(QStringLiteral("effect_compare")), QVariant(true));
}

// Loads three projects into one object. The item counts go from 3 to 1 to 0, so each load must
// replace what the last one left and not add to it.
void TestProjectFile::defaultsAndPadding()
{
    VyrmProjectFile project;
    QVERIFY(project.loadJson("{\"items\": [{}, {}, {}]}"));
    // The expected values come from a default-constructed record, so the test follows if those
    // defaults change.
    const VideoAudioInfo defaults;
    QCOMPARE(project.output().width, defaults.width);
    QCOMPARE(project.output().frameRate, defaults.frameRate);
    QCOMPARE(project.output().halveTransitions, defaults.halveTransitions);
    // Joints left out are cuts, one per neighbouring pair.
    QCOMPARE(project.joints(), QVector<VyrEffectModel *>({nullptr, nullptr}));
    QVERIFY(!project.finalModel());

    // An explicit null for "effects" or "final" means the same as leaving the key out.
    QVERIFY(project.loadJson("{\"items\": [{\"effects\": null}], \"final\": null}"));
    QVERIFY(!project.items().at(0).effectModel);
    QVERIFY(!project.finalModel());

    QVERIFY(project.loadJson("{}"));
    QVERIFY(project.items().isEmpty());
    // With no items the rule of one joint fewer than items would give -1, so the empty project
    // needs its own case and must end with an empty list.
    QVERIFY(project.joints().isEmpty());
}

// Scripts name files byte for byte and the index command must see the same
// text, so names are never rewritten, even when the file lies beside the
// project.
void TestProjectFile::relativeNames()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("media")));
    // The files must exist: a loader that rewrote only the names it finds beside the project would
    // go unnoticed if they were missing. media/none.png is left out on purpose to cover a name
    // with no file behind it.
    for (const char *name : {"media/a.mp4", "media/a.mp3", "media/a.srt", "media/h.png"})
        QVERIFY(writeFile(dir.filePath(QLatin1String(name)), "x"));
    const QString project = dir.filePath(QStringLiteral("p.json"));
    // The spellings "./media", "../media" and "media//h.png" are ones that path cleaning would
    // change, so any tidying of a name shows up in the comparisons.
    const QByteArray json = R"({
      "output": { "headImage": "media/h.png", "tailImage": "media/none.png",
                  "markFile1": "./media/h.png", "markFile2": "../media/h.png" },
      "items": [ { "properties": { "url": "media/a.mp4" },
                   "effects": { "groups": {
                     "Audio": { "items": [ { "data": { "audio_url": "./media/a.mp3" } } ] },
                     "Subtitle": { "items": [ { "data": { "sub_url": "media/a.srt" } } ] },
                     "Watermark": { "items": [ { "data": { "image": "media//h.png",
                                                           "file": "media/h.png" } } ] } } } },
                 { "properties": { "url": "bluray://media/a.mp4" } } ]
    })";
    QVERIFY(writeFile(project, json));
    VyrmProjectFile file;
    // Uses load() and not loadJson(), because the project's folder is known only when the project
    // comes from a file.
    QVERIFY2(file.load(project), qPrintable(file.errorString()));
    const MediaInfo &first = file.items().at(0);
    QCOMPARE(first.properties.value(QStringLiteral("url")).toString(),
             QStringLiteral("media/a.mp4"));
    // Reads from the first entry (index 0) of the named group, which is where the project above
    // puts each file name.
    const auto data = [&](const char *group, const char *key) {
        return first.effectModel->getDataItem(QLatin1String(group), 0)
            ->data(QLatin1String(key))
            .toString();
    };
    QCOMPARE(data("Audio", "audio_url"), QStringLiteral("./media/a.mp3"));
    QCOMPARE(data("Subtitle", "sub_url"), QStringLiteral("media/a.srt"));
    QCOMPARE(data("Watermark", "image"), QStringLiteral("media//h.png"));
    QCOMPARE(data("Watermark", "file"), QStringLiteral("media/h.png"));
    QCOMPARE(file.output().headImage, QStringLiteral("media/h.png"));
    QCOMPARE(file.output().tailImage, QStringLiteral("media/none.png"));
    QCOMPARE(file.output().markFile1, QStringLiteral("./media/h.png"));
    QCOMPARE(file.output().markFile2, QStringLiteral("../media/h.png"));
    // The text after the scheme matches a file that exists, yet the whole address must stay as it
    // was written.
    QCOMPARE(file.items().at(1).properties.value(QStringLiteral("url")).toString(),
             QStringLiteral("bluray://media/a.mp4"));
}

void TestProjectFile::exampleProject()
{
    VyrmProjectFile project;
    // absolutePath() drops the last part of the test data path. If that were /src/tests/data, the
    // example would be looked up as /src/tests/../examples/timeline.json.
    const QString source = QFileInfo(QStringLiteral(VYRM_TEST_DATA)).absolutePath();
    QVERIFY2(project.load(source + QStringLiteral("/../examples/timeline.json")),
             qPrintable(project.errorString()));
    QCOMPARE(project.items().size(), 3);
    QCOMPARE(project.joints().size(), 2);
    // The example has one real joint and one plain cut, so both kinds are loaded from the file.
    QVERIFY(project.joints().at(0));
    QVERIFY(!project.joints().at(1));
    QCOMPARE(project.transParser().patternFile(QStringLiteral("Dissolve")),
             QStringLiteral("Dissolve.pat"));
}

// Cut short anywhere, the example is refused with a message, never read
// half-way or past its end.
void TestProjectFile::everyTruncation()
{
    const QString source = QFileInfo(QStringLiteral(VYRM_TEST_DATA)).absolutePath();
    QFile file(source + QStringLiteral("/../examples/timeline.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Without the trim, a cut that removed only the final line break would leave a complete
    // project. That would load, and the test would fail for no good reason.
    const QByteArray json = file.readAll().trimmed();
    // Runs from 0 bytes to one short of the whole, so each piece lacks at least the closing brace.
    // Every cut gets a new project object, so nothing can carry over from the one before.
    for (int size = 0; size < json.size(); ++size) {
        VyrmProjectFile project;
        // On failure the number printed is the length at which the cut text was wrongly accepted.
        QVERIFY2(!project.loadJson(json.left(size)), qPrintable(QString::number(size)));
        QVERIFY(!project.errorString().isEmpty());
        QVERIFY(project.items().isEmpty());
    }
}

// An index of -1 marks a row whose text must be refused. The message is then the full error, and
// it is empty for the rows that succeed.
void TestProjectFile::itemIndex_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");

    const QByteArray three = "{\"items\": [{}, {}, {}]}";
    QTest::newRow("first") << three << QStringLiteral("0") << 0 << QString();
    QTest::newRow("last") << three << QStringLiteral("2") << 2 << QString();
    // Shared by the three rows that fail with three items. The highest index is one less than the
    // count, hence 0 to 2 for 3 items.
    const QString range =
        QStringLiteral(": expected an index from 0 to 2 (the project has 3 items)");
    QTest::newRow("one past the end")
        << three << QStringLiteral("3") << -1 << QStringLiteral("--item 3") + range;
    QTest::newRow("negative") << three << QStringLiteral("-1") << -1
                              << QStringLiteral("--item -1") + range;
    // Text that is no number gets the same message as a number out of range, with the text
    // repeated as it was typed.
    QTest::newRow("not a number") << three << QStringLiteral("x") << -1
                                  << QStringLiteral("--item x") + range;
    // An empty project has its own wording, since a range would read "from 0 to -1".
    QTest::newRow("no items") << QByteArray("{}") << QStringLiteral("0") << -1
                              << QStringLiteral("--item 0: the project has no items");
}

void TestProjectFile::itemIndex()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, message);
    VyrmProjectFile project;
    QVERIFY(project.loadJson(json));
    // Starts at -1 so that one comparison serves both outcomes: a refused text must leave -1 here,
    // and an accepted one must store the index.
    int got = -1;
    QString error;
    // The sign of the expected index doubles as the expected return value. For "3" with three
    // items that is false, with -1 and a message. For "2" it is true, with 2 and an empty error.
    QCOMPARE(project.itemIndex(text, &got, &error), index >= 0);
    QCOMPARE(got, index);
    QCOMPARE(error, message);
}

// The rows fix the meaning of the exit codes: 2 for a wrong command line or a project that cannot
// be read, 1 for a job that was started and failed.
void TestProjectFile::timelineCommand_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stderrLine"); // %1: the project, %2: the temporary folder

    // The temporary folder does not exist while the table is built, so the rows hold markers that
    // timelineCommand() replaces with real paths.
    const QString p = QStringLiteral("%1");
    QTest::newRow("unknown option")
        << QStringList{p, QStringLiteral("-o"), QStringLiteral("x.avs"), QStringLiteral("--item"),
                       QStringLiteral("1")}
        << 2 << QStringLiteral("vyrmavs timeline: unknown option '--item' (see --help)");
    // Type names are case-sensitive: "Full" is refused although "full" is in the list.
    QTest::newRow("unknown type")
        << QStringList{p, QStringLiteral("-o"), QStringLiteral("x.avs"), QStringLiteral("--type"),
                       QStringLiteral("Full")}
        << 2
        << QStringLiteral("vyrmavs timeline: --type Full: expected full, transition, "
                          "transition-plain, plain or item-effects");
    QTest::newRow("no output") << QStringList{p} << 2
                               << QStringLiteral(
                                      "vyrmavs timeline: -o OUT.avs is required (see --help)");
    QTest::newRow("no project") << QStringList{QStringLiteral("-o"), QStringLiteral("x.avs")} << 2
                                << QStringLiteral(
                                       "vyrmavs timeline: missing the project file (see --help)");
    // The same path is given twice, and the second one is reported as the argument too many.
    QTest::newRow("two projects")
        << QStringList{p, p, QStringLiteral("-o"), QStringLiteral("x.avs")} << 2
        << QStringLiteral("vyrmavs timeline: unexpected argument '%1' (see --help)");
    QTest::newRow("missing value")
        << QStringList{p, QStringLiteral("-o")} << 2
        << QStringLiteral("vyrmavs timeline: missing value after '-o' (see --help)");
    // The message is built in layers: the command, the project file, the path inside it and the
    // reason.
    QTest::newRow("bad project")
        << QStringList{QStringLiteral("%2/bad.json"), QStringLiteral("-o"), QStringLiteral("x.avs")}
        << 2 << QStringLiteral("vyrmavs timeline: %2/bad.json: output.width: expected an integer");
    // An empty timeline is a failed job: the library writes only the header.
    QTest::newRow("empty timeline")
        << QStringList{p, QStringLiteral("-o"), QStringLiteral("%2/x.avs")} << 1
        << QStringLiteral("vyrmavs timeline: %2/x.avs: there are no items: the script holds only "
                          "its header; see the log %2/vyrmavs/vyrmavs.1.log");
    // one.json holds an item, so the job gets past the empty timeline error and fails on opening
    // the script, whose folders are not created.
    QTest::newRow("unwritable script")
        << QStringList{QStringLiteral("%2/one.json"), QStringLiteral("-o"),
                       QStringLiteral("%2/no/such/dir/x.avs")}
        << 1
        << QStringLiteral("vyrmavs timeline: %2/no/such/dir/x.avs: the script could not be "
                          "opened for writing (is its folder missing or not writable, or the name "
                          "a folder or a read-only file?); see the log %2/vyrmavs/vyrmavs.1.log");
}

// Runs the real program once per row in a new folder. All the small projects are written each
// time, whichever of them the row uses.
void TestProjectFile::timelineCommand()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrLine);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("empty.json"));
    QVERIFY(writeFile(empty, "{\"items\": []}"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("bad.json")), "{\"output\": {\"width\": 1.5}}"));
    QVERIFY(
        writeFile(dir.filePath(QStringLiteral("one.json")),
                  "{\"items\": [{\"properties\": {\"url\": \"/m/a.mp4\", \"type\": \"video\"}}]}"));
    // Plain replacement lets an argument hold either marker or neither. It must happen before the
    // program is started, and the expected line gets the same treatment below.
    for (QString &arg : args)
        arg = arg.replace(QLatin1String("%1"), empty).replace(QLatin1String("%2"), dir.path());

    // Works on a copy of the environment, so the changes reach the started program and not the
    // test process or later tests.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without a runtime folder the log goes to the user's cache folder, here
    // the test's; Qt makes a runtime folder in the temporary one, and its
    // notice must not reach stderr.
    env.insert(QStringLiteral("TMPDIR"), dir.path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const ProgramRun run = runProgram(vyrmavsPath(), QStringList(QStringLiteral("timeline")) + args,
                                      dir.path(), 30000, env);
    // Checked first because the exit code means nothing after a crash.
    QVERIFY(!run.crashed);
    const QString err = QString::fromUtf8(run.err);
    // The whole of stderr is compared, so the error must be exactly one line ending in a line
    // break. Any extra notice from a library makes the row fail.
    QCOMPARE(
        err,
        stderrLine.replace(QLatin1String("%1"), empty).replace(QLatin1String("%2"), dir.path()) +
            QLatin1Char('\n'));
    QCOMPARE(run.exitCode, exitCode);
    // Errors belong on stderr alone. Stdout must stay empty even when the job fails.
    QVERIFY(run.out.isEmpty());
}

// Help that was asked for is a success: it goes to stdout with exit code 0. Only the usage line
// and the start of the example are fixed, so the text between them can change freely.
void TestProjectFile::timelineHelp()
{
    const ProgramRun run =
        runProgram(vyrmavsPath(), {QStringLiteral("timeline"), QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    const QString help = QString::fromUtf8(run.out);
    QVERIFY(help.startsWith(QLatin1String("usage: vyrmavs timeline PROJECT -o OUT.avs")));
    QVERIFY(help.contains(QLatin1String("example:\n  vyrmavs timeline ")));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated
// meta-object code has to be included below, after the class is complete.
VYRM_TEST_MAIN(QCoreApplication, TestProjectFile)
#include "tst_projectfile.moc"
