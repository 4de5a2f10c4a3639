// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "testsupport.h"
#include "vyrdisc.h"
#include "vyreffectmodel.h"
#include "vyreffectmodeljson.h"
#include "vyrmtransparser.h"
#include "vyrpref.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks the data side of the effect code in-process, without writing a script: the model built by
// calls or from JSON, the crop and audio-effect queries on it, the transition pattern table, the
// preferences and the disc lookup. QtTest runs the private slots in declared order, and a slot
// with a partner ending in _data runs once per row of that partner. Model tests build a model of
// their own, but preferences and the disc resolver are reached through static calls and outlive a
// test, so the tests that change them put them back at the end.
class TestEffectData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modelFromCode();
    void modelFromJson();
    void checkStates_data();
    void checkStates();
    void isCroped_data();
    void isCroped();
    void validAudioEffect_data();
    void validAudioEffect();
    void transParser();
    void preferences();
    void discResolver();
};

// Pins the index convention the other tests rely on: -1 is the group itself, 0 and up are its
// children in the order they were appended, and anything else gives null. Looking a group up does
// not create it, which is why the first three checks run before group() is called.
void TestEffectData::modelFromCode()
{
    VyrEffectModel model;
    QVERIFY(!model.getDataItem(QStringLiteral("Audio"), -1));
    QCOMPARE(model.childCount(QStringLiteral("Audio")), 0);
    QVERIFY(!model.data(QStringLiteral("fordub"), QStringLiteral("Audio")).isValid());

    VyrEffectItemData *group = model.group(QStringLiteral("Audio"));
    QCOMPARE(model.group(QStringLiteral("Audio")), group); // made once
    group->setData(QStringLiteral("key"), 5);
    VyrEffectItemData *first = group->appendChild();
    VyrEffectItemData *second = group->appendChild();
    second->effectName = QStringLiteral("Dub");

    QCOMPARE(model.childCount(QStringLiteral("Audio")), 2);
    QCOMPARE(model.getDataItem(QStringLiteral("Audio"), -1), group);
    QCOMPARE(model.getDataItem(QStringLiteral("Audio"), 0), first);
    QCOMPARE(model.getDataItem(QStringLiteral("Audio"), 1), second);
    // With two children, 2 is the first index past the end. -2 is tested as well, so that a lookup
    // treating every negative index as the group would fail here.
    QVERIFY(!model.getDataItem(QStringLiteral("Audio"), 2));
    QVERIFY(!model.getDataItem(QStringLiteral("Audio"), -2));
    QCOMPARE(model.data(QStringLiteral("key"), QStringLiteral("Audio"), -1), QVariant(5));
    QCOMPARE(model.getEmbededAudioID(), 0);
    model.setEmbededAudioID(129);
    QCOMPARE(model.getEmbededAudioID(), 129);
}

// One project text covers the shapes the reader accepts: a group holding data directly, groups
// with child items, an item nested in an item, and the separate audioEffect object. The data()
// calls on Crop leave out the index and still find the values stored on the group.
void TestEffectData::modelFromJson()
{
    QString error;
    const auto model = VyrEffectModelJson::fromJson(R"({
      "embeddedAudioId": 128,
      "groups": {
        "Crop":  { "checked": true, "data": { "crop_left": 10, "crop_width": "source_val" } },
        "Audio": { "checked": true, "items": [
                   { "checked": true, "data": { "fordub": true, "audio_url": "/m/a.mp3",
                                                "delay": 1.5 } } ] },
        "Watermark": { "checked": true, "items": [
                   { "checked": true, "name": "Text", "data": { "kind": "text", "text": "Demo",
                     "x": 0.05, "y": 0.9, "opacity": 0.6 },
                     "items": [ { "checkState": 1 } ] } ] }
      },
      "audioEffect": { "name": "Audio_Echo", "checked": true,
                       "data": { "audio_echo_gainin": 80 } }
    })",
                                                    &error);
    // The message filled in by the reader is shown when parsing fails. The check also ends the
    // test at that point, so the lines below can use the model without testing it for null.
    QVERIFY2(model, qPrintable(error));
    QCOMPARE(model->getEmbededAudioID(), 128);
    QCOMPARE(model->data(QStringLiteral("crop_left"), QStringLiteral("Crop")), QVariant(10));
    QCOMPARE(model->data(QStringLiteral("crop_width"), QStringLiteral("Crop")),
             QVariant(QStringLiteral("source_val")));
    QCOMPARE(model->childCount(QStringLiteral("Audio")), 1);
    const VyrEffectItemData *dub = model->getDataItem(QStringLiteral("Audio"), 0);
    QCOMPARE(dub->data(QStringLiteral("fordub")), QVariant(true));
    QCOMPARE(dub->data(QStringLiteral("delay")), QVariant(1.5));
    const VyrEffectItemData *mark = model->getDataItem(QStringLiteral("Watermark"), 0);
    QCOMPARE(mark->effectName, QStringLiteral("Text"));
    QCOMPARE(mark->childCount(), 1);
    QCOMPARE(mark->child(0)->checkState, 1);
    QCOMPARE(model->getValidAudioEffectItem()->effectName, QStringLiteral("Audio_Echo"));
    QVERIFY(!model->getDataItem(QStringLiteral("Color"), -1));

    // Failing input gives a null model and a message. The first text is valid JSON of the wrong
    // top-level type, the second stops inside the word true. For the second only the start of the
    // message is compared, since the rest depends on the offset the JSON parser reports.
    QVERIFY(!VyrEffectModelJson::fromJson("[1]", &error));
    QCOMPARE(error, QStringLiteral("top level: expected an object, found an array"));
    QVERIFY(!VyrEffectModelJson::fromJson("{\"groups\": {\"Crop\": {\"checked\": tru", &error));
    QVERIFY2(error.startsWith(QLatin1String("not JSON at offset ")), qPrintable(error));
}

// The two expected columns differ in the last row only. There "checked": false makes the item's
// state 0, while the explicit _checkstate of 2 in its data is what a lookup of that key must
// return.
void TestEffectData::checkStates_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("checkstateKey");

    QTest::newRow("checked") << QByteArray("{\"checked\": true}") << 2 << 2;
    QTest::newRow("unchecked") << QByteArray("{\"checked\": false}") << 0 << 0;
    QTest::newRow("partial") << QByteArray("{\"checkState\": 1}") << 1 << 1;
    QTest::newRow("state 2") << QByteArray("{\"checkState\": 2}") << 2 << 2;
    QTest::newRow("absent") << QByteArray("{}") << 0 << 0;
    QTest::newRow("explicit _checkstate wins")
        << QByteArray("{\"checked\": false, \"data\": {\"_checkstate\": 2}}") << 0 << 2;
}

void TestEffectData::checkStates()
{
    QFETCH(QByteArray, item);
    QFETCH(int, state);
    QFETCH(int, checkstateKey);
    QString error;
    // The row's item is spliced in as the whole Color group, so the "{}" row becomes {"groups":
    // {"Color": {}}}: the group exists, and its state falls back to 0.
    const auto model =
        VyrEffectModelJson::fromJson("{\"groups\": {\"Color\": " + item + "}}", &error);
    QVERIFY2(model, qPrintable(error));
    const VyrEffectItemData *color = model->getDataItem(QStringLiteral("Color"), -1);
    QCOMPARE(color->checkState, state);
    // The generator reads the same state through role 10 (Qt::CheckStateRole).
    QCOMPARE(color->data(int(Qt::CheckStateRole)), QVariant(state));
    // Role 0 was never set on the item and must give an invalid variant, so answering role 10 with
    // the check state must not leak into other roles.
    QVERIFY(!color->data(int(Qt::DisplayRole)).isValid());
    // A transition's "_checkstate" is its check state unless set explicitly.
    QCOMPARE(model->data(QStringLiteral("_checkstate"), QStringLiteral("Color"), -1).toInt(),
             checkstateKey);
}

// The rule behind the rows: a crop counts when it hides part of the frame. On 720 x 480, left -8
// with width 800 reaches 792 and hides nothing, so the answer is false, while left 10 hides ten
// columns whatever the width is. Numbers may arrive as text, and source_val stands for the full
// extent.
void TestEffectData::isCroped_data()
{
    QTest::addColumn<QVariantMap>("crop"); // empty: no Crop item
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("croped");

    const auto rect = [](QVariant l, QVariant t, QVariant w, QVariant h) {
        return QVariantMap{{QStringLiteral("crop_left"), l},
                           {QStringLiteral("crop_top"), t},
                           {QStringLiteral("crop_width"), w},
                           {QStringLiteral("crop_height"), h}};
    };
    const QString full = QStringLiteral("source_val");
    QTest::newRow("no crop item") << QVariantMap() << 720 << 480 << false;
    QTest::newRow("source_val both") << rect(0, 0, full, full) << 720 << 480 << false;
    // The unrelated key is needed: an empty map tells the test to create no Crop group, so a group
    // that exists without crop values has to hold something else.
    QTest::newRow("no values") << QVariantMap{{QStringLiteral("other"), 1}} << 720 << 480 << false;
    QTest::newRow("exact frame") << rect(0, 0, 720, 480) << 720 << 480 << false;
    QTest::newRow("exact frame as text") << rect(QStringLiteral("0"), QStringLiteral("0"),
                                                 QStringLiteral("720"), QStringLiteral("480"))
                                         << 720 << 480 << false;
    QTest::newRow("larger than the frame") << rect(-8, -8, 800, 500) << 720 << 480 << false;
    QTest::newRow("left 10") << rect(10, 0, full, full) << 720 << 480 << true;
    QTest::newRow("left as text") << rect(QStringLiteral("10"), 0, full, full) << 720 << 480
                                  << true;
    QTest::newRow("top 2") << rect(0, 2, full, full) << 720 << 480 << true;
    QTest::newRow("narrower") << rect(0, 0, 700, full) << 720 << 480 << true;
    QTest::newRow("lower") << rect(0, 0, full, 470) << 720 << 480 << true;
    QTest::newRow("shifted full width") << rect(10, 0, 720, full) << 720 << 480 << true;
    QTest::newRow("negative width") << rect(0, 0, -5, full) << 720 << 480 << true;
    QTest::newRow("full for a smaller frame") << rect(0, 0, 720, 480) << 640 << 360 << false;
    // Adding left and width as plain ints would exceed INT_MAX, which is undefined behaviour for
    // signed numbers in C++. The comparison has to avoid that sum and still report a crop.
    QTest::newRow("no overflow") << rect(INT_MAX, INT_MAX, INT_MAX, INT_MAX) << 720 << 480 << true;
    QTest::newRow("empty frame") << rect(10, 0, full, full) << 0 << 0 << false;
}

void TestEffectData::isCroped()
{
    QFETCH(QVariantMap, crop);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, croped);
    VyrEffectModel model;
    // group() creates what it is asked for, so it must not be called for the row that wants a
    // model without a Crop group.
    if (!crop.isEmpty()) {
        VyrEffectItemData *item = model.group(QStringLiteral("Crop"));
        for (auto it = crop.constBegin(); it != crop.constEnd(); ++it)
            item->setData(it.key(), it.value());
    }
    QCOMPARE(model.isCroped(width, height), croped);
}

// Only full check state 2 makes the audio effect valid. The partial row has state 1 and must give
// null, just like an unchecked effect or a missing one.
void TestEffectData::validAudioEffect_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");

    QTest::newRow("none") << QByteArray("{}") << false;
    QTest::newRow("checked") << QByteArray("{\"audioEffect\": {\"name\": \"Audio_Echo\", "
                                           "\"checked\": true}}")
                             << true;
    QTest::newRow("unchecked") << QByteArray("{\"audioEffect\": {\"name\": \"Audio_Echo\", "
                                             "\"checked\": false}}")
                               << false;
    QTest::newRow("partial") << QByteArray("{\"audioEffect\": {\"checkState\": 1}}") << false;
}

void TestEffectData::validAudioEffect()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QString error;
    const auto model = VyrEffectModelJson::fromJson(json, &error);
    QVERIFY2(model, qPrintable(error));
    QCOMPARE(model->getValidAudioEffectItem() != nullptr, valid);
}

// An unknown name gives an empty string, and names are matched by case: after storing Dissolve, a
// lookup of dissolve finds nothing.
void TestEffectData::transParser()
{
    VyrmTransParser parser;
    QCOMPARE(parser.patternFile(QStringLiteral("Dissolve")), QString());
    parser.setPatternFile(QStringLiteral("Dissolve"), QStringLiteral("Dissolve.pat"));
    QCOMPARE(parser.patternFile(QStringLiteral("Dissolve")), QStringLiteral("Dissolve.pat"));
    QCOMPARE(parser.patternFile(QStringLiteral("dissolve")), QString());
}

// The store is shared by the whole process, so it is emptied before the first check and again at
// the end. A default passed to value() is returned while the key is unset and gives way to the
// stored value afterwards.
void TestEffectData::preferences()
{
    VyrPref::clear();
    const QString key = QStringLiteral("effect_compare");
    QVERIFY(!VyrPref::value(key).isValid());
    QCOMPARE(VyrPref::value(key, false), QVariant(false));
    VyrPref::setValue(key, true);
    QCOMPARE(VyrPref::value(key, false), QVariant(true));
    VyrPref::clear();
    QVERIFY(!VyrPref::value(key).isValid());
}

void TestEffectData::discResolver()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString disc;
    // The temporary folder is no optical disc.
    QVERIFY(!Vyr::isInDisc(dir.path(), disc));
    QVERIFY(disc.isEmpty());

    // Replaces the disc detection with one that knows a single made-up root, so the test needs no
    // drive. The resolver returns whether the path is on a disc and hands the root back through
    // its second argument.
    Vyr::setDiscResolver([](const QString &path, QString &root) {
        if (!path.startsWith(QLatin1String("/Volumes/DVD/")))
            return false;
        root = QStringLiteral("/Volumes/DVD");
        return true;
    });
    QVERIFY(Vyr::isInDisc(QStringLiteral("/Volumes/DVD/VIDEO_TS/VTS_01_1.VOB"), disc));
    QCOMPARE(disc, QStringLiteral("/Volumes/DVD"));
    QVERIFY(!Vyr::isInDisc(dir.path(), disc));

    // An empty resolver takes the made-up one out again, and the same path must then stop being a
    // disc. The string still holds the root found earlier, so it is cleared first; otherwise the
    // final check could trip over the old value.
    Vyr::setDiscResolver(Vyr::DiscResolver());
    disc.clear();
    QVERIFY(!Vyr::isInDisc(QStringLiteral("/Volumes/DVD/VIDEO_TS/VTS_01_1.VOB"), disc));
    QVERIFY(disc.isEmpty());
}

// No window system is needed here, so a QCoreApplication is enough. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
VYRM_TEST_MAIN(QCoreApplication, TestEffectData)
#include "tst_effectdata.moc"
