// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "testsupport.h"
#include "vyrmassgenerator.h"
#include "vyrmassresampler.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <ass/ass.h>

#include <memory>
#include <unistd.h>

// Lets the error type travel through QVariant, which the error column of failures_data() and its
// QFETCH depend on.
Q_DECLARE_METATYPE(VyrmASSResampler::Error)

namespace {
const QString kData = QStringLiteral(VYRM_TEST_DATA "/assresample");

// One failure entry of the given line, or nothing when line is 0.
void checkLog(int line)
{
    TestTmpDir::checkOneEntry("vyrmassresampler", line, QStringLiteral("resample"));
}

struct Request
{
    QSize target;
    // Left empty, no source video is named to the resampler. For tags.ass, command_data() expects
    // the same copy with no video named as with 1280x720 named.
    QSize sourceVideo;
    bool borders = false;
    bool layoutRes = true;
};

// Makes a new resampler for each call, so no setting or error of one request reaches the next.
// failures() uses a resampler of its own because it tests just that reuse.
bool resample(const QString &source, const QString &output, const Request &r)
{
    VyrmASSResampler resampler;
    resampler.setSourceVideoSize(r.sourceVideo);
    resampler.setAspectMode(r.borders ? VyrmASSResampler::AddBorders : VyrmASSResampler::Stretch);
    resampler.setLayoutResMode(r.layoutRes);
    return resampler.resample(source, output, r.target);
}

// The ends of a text's lines in order: "n" LF, "rn" CR LF, "" none at the end.
QStringList lineEnds(const QByteArray &text)
{
    QStringList ends;
    int start = 0;
    // The test i > start keeps an empty line from looking at the byte before it, which belongs to
    // the previous line or lies before the text. "a\r\n\nb" gives "rn", "n" and an empty entry.
    for (int i = text.indexOf('\n'); i >= 0; start = i + 1, i = text.indexOf('\n', start))
        ends << (i > start && text.at(i - 1) == '\r' ? QStringLiteral("rn") : QStringLiteral("n"));
    // Text after the last line feed counts as a line, so the list has one entry per line.
    if (start < text.size())
        ends << QString();
    return ends;
}

// The numbers of a line and the text between them.
void splitNumbers(const QByteArray &line, QList<double> *numbers, QByteArrayList *words)
{
    // A minus sign belongs to the number. "\pos(10,-2.5)" splits into the numbers 10 and -2.5 and
    // the words "\pos(", "," and ")".
    static const QRegularExpression number(QStringLiteral("-?\\d+(\\.\\d+)?"));
    const QString text = QString::fromUtf8(line);
    int last = 0;
    for (QRegularExpressionMatchIterator it = number.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words->append(text.mid(last, m.capturedStart() - last).toUtf8());
        numbers->append(m.captured().toDouble());
        last = m.capturedEnd();
    }
    // Appended even when empty, so there is always one word more than there are numbers, and two
    // lines can be compared list by list.
    words->append(text.mid(last).toUtf8());
}

// Paths below kData, shared by ownSizeChangesNothing() and thereAndBack(). The latter leaves
// scripts out by parts of these names, so a new name containing "ssa" or "vga", for instance,
// would be skipped there.
const char *const kCorpus[] = {
    "render/dialogue.ass",         "render/signs.ass",      "render/move.ass",
    "render/rotation.ass",         "render/rotation3d.ass", "render/clips.ass",
    "render/drawings.ass",         "render/karaoke.ass",    "render/sbas-no.ass",
    "render/sbas-absent.ass",      "render/blur.ass",       "render/transforms.ass",
    "render/banner.ass",           "render/ssa-v4.ssa",     "render/vga.ass",
    "render/anamorphic.ass",       "render/layoutres.ass",  "golden/tags.ass",
    "golden/ssa-only-playresy.ssa"};

// What a line says to a reader, with what the copy may change taken out:
// header values it rewrites (PlayRes, LayoutRes, ScriptType), override
// blocks, numbers and blanks. Empty for such header lines.
QByteArray textOf(QByteArray line)
{
    const QByteArray t = line.trimmed();
    for (const char *key : {"PlayResX", "PlayResY", "LayoutResX", "LayoutResY", "ScriptType"})
        if (t.startsWith(key))
            return QByteArray();
    // Removes blocks in place and searches on from the same position, since the following text has
    // moved there. "{\b1}Hi {\i1}you" becomes "Hi you", and "Hiyou" once blanks are gone.
    for (int open = line.indexOf('{'); open >= 0; open = line.indexOf('{', open)) {
        const int close = line.indexOf('}', open);
        // An opening brace without a closing one starts no block, so the rest of the line is kept
        // and compared as text.
        if (close < 0)
            break;
        line.remove(open, close + 1 - open);
    }
    QByteArray text;
    // Works on bytes and drops ASCII characters alone, so the bytes of UTF-8 or cp1252 letters
    // stay and a change of encoding shows up as a difference.
    for (const char c : std::as_const(line))
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == ' ' || c == '\r'))
            text += c;
    return text;
}

QByteArrayList textsOf(const QByteArray &script)
{
    QByteArrayList texts;
    for (const QByteArray &line : script.split('\n')) {
        const QByteArray t = textOf(line);
        // Dropping empty results keeps the lists aligned when the copy has gained LayoutRes lines.
        // Blank lines, and lines of nothing but numbers, are not compared for the same reason.
        if (!t.isEmpty())
            texts.append(t);
    }
    return texts;
}

QSize playRes(const QByteArray &script)
{
    // The multiline option lets ^ match at the start of each line. A key that is missing gives 0,
    // which ownSizeChangesNothing() relies on.
    const QRegularExpression x(QStringLiteral("^PlayResX:\\s*(\\d+)"),
                               QRegularExpression::MultilineOption);
    const QRegularExpression y(QStringLiteral("^PlayResY:\\s*(\\d+)"),
                               QRegularExpression::MultilineOption);
    const QString text = QString::fromUtf8(script);
    return QSize(x.match(text).captured(1).toInt(), y.match(text).captured(1).toInt());
}
} // namespace

// Tests the resampler from four sides: against stored expected copies, against the source itself
// (same size, there and back, texts and line ends), against what libass reads from source and
// copy, and through the command-line program. The tests share no state but the log. Most write
// into a temporary folder of their own through the helper resample(), and then compare the bytes,
// numbers or texts that come out.
class TestAssResample : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each row, so checkLog() sees the entries of that row and not those
    // left by an earlier one.
    void init() { TestTmpDir::takeLog(); }

    void golden_data();
    void golden();
    void ownSizeChangesNothing_data();
    void ownSizeChangesNothing();
    void thereAndBack_data();
    void thereAndBack();
    void lineEndsKept();
    void encodings_data();
    void encodings();
    void readsAsLibass_data();
    void readsAsLibass();
    void textKept_data();
    void textKept();
    void deepNestingTakesLinearTime();
    void hostileInput_data();
    void hostileInput();
    void refusesSource_data();
    void refusesSource();
    void failures_data();
    void failures();
    void pictureArea_data();
    void pictureArea();
    void libassReadsCopy();
    void command_data();
    void command();
    void commandWithoutResampleIsTheRestyle();
};

void TestAssResample::golden_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<bool>("borders");
    QTest::addColumn<bool>("layoutRes");
    // The variant is both the row's name and part of a file name: golden() compares with the
    // input's name followed by a dot, the variant and ".expected". A new row needs such a file
    // beside its script.
    const auto row = [](const char *file, const char *variant, QSize target, bool borders,
                        bool layoutRes) {
        QTest::addRow("%s %s", file, variant)
            << QString::fromLatin1(file) << QString::fromLatin1(variant) << target << borders
            << layoutRes;
    };
    row("tags.ass", "960x720-stretch-explicit", QSize(960, 720), false, false);
    row("tags.ass", "854x480-layoutres", QSize(854, 480), false, true);
    row("tags.ass", "960x720-borders", QSize(960, 720), true, true);
    // Bars of 112 and 113 pixels: margins count from their own.
    row("tags.ass", "1280x945-borders", QSize(1280, 945), true, false);
    row("ssa-only-playresy.ssa", "1280x720-stretch-explicit", QSize(1280, 720), false, false);
    row("has-layoutres.ass", "1280x720-layoutres", QSize(1280, 720), false, true);
    // Borders with a script that states its own layout resolution: the bars and the existing
    // LayoutRes lines have to be handled together.
    row("has-layoutres.ass", "960x720-borders", QSize(960, 720), true, true);
    row("no-script-info.ass", "1280x720-layoutres", QSize(1280, 720), false, true);
    row("libass-reading.ass", "1280x720-stretch-explicit", QSize(1280, 720), false, false);
}

void TestAssResample::golden()
{
    QFETCH(QString, file);
    QFETCH(QString, variant);
    QFETCH(QSize, target);
    QFETCH(bool, borders);
    QFETCH(bool, layoutRes);

    QTemporaryDir dir;
    const QString input = kData + QLatin1String("/golden/") + file;
    const QString output = dir.filePath(file);
    // No source video is passed, so these expected copies also fix what the resampler assumes
    // without one.
    QVERIFY(resample(input, output, Request{target, QSize(), borders, layoutRes}));
    COMPARE_LINES(readFile(output),
                  readFile(input + QLatin1Char('.') + variant + QLatin1String(".expected")));
    // A success must leave no failure entry in the log.
    checkLog(0);
}

void TestAssResample::ownSizeChangesNothing_data()
{
    QTest::addColumn<QString>("file");
    for (const char *file : kCorpus)
        QTest::newRow(file) << QString::fromLatin1(file);
}

// To the script's own size on its own video, in both modes and both aspect modes.
void TestAssResample::ownSizeChangesNothing()
{
    QFETCH(QString, file);
    const QString source = kData + QLatin1Char('/') + file;
    const QByteArray script = readFile(source);
    QSize size = playRes(script);
    // A script that gives its height alone is taken as 4:3, so a height of 480 makes a width of
    // 640. Without this the target would be empty and the resample refused.
    if (size.width() == 0)
        size.setWidth(size.height() * 4 / 3);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.ass"));
    for (const bool layoutRes : {true, false}) {
        for (const bool borders : {true, false}) {
            QVERIFY(resample(source, output, Request{size, QSize(), borders, layoutRes}));
            // Holds in LayoutRes mode as well, so no LayoutRes lines may be added when the size
            // does not change, and no number may be written in another form.
            COMPARE_LINES(readFile(output), script);
        }
    }
}

void TestAssResample::thereAndBack_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("there");
    for (const char *file : kCorpus) {
        // The way back goes to 1280x720, so scripts for other sizes are left out; they would not
        // return to their own numbers.
        if (QByteArray(file).contains("ssa") || QByteArray(file).contains("anamorphic") ||
            QByteArray(file).contains("vga") || QByteArray(file).contains("layoutres"))
            continue;
        QTest::addRow("%s 1920x1080", file) << QString::fromLatin1(file) << QSize(1920, 1080);
        QTest::addRow("%s 854x480", file) << QString::fromLatin1(file) << QSize(854, 480);
    }
}

// A to B and back to A: the same text, every number within its rounding.
void TestAssResample::thereAndBack()
{
    QFETCH(QString, file);
    QFETCH(QSize, there);
    const QString source = kData + QLatin1Char('/') + file;
    const QByteArray script = readFile(source);
    QTemporaryDir dir;
    const QString b = dir.filePath(QStringLiteral("b.ass"));
    const QString back = dir.filePath(QStringLiteral("back.ass"));
    // Explicit mode, because the LayoutRes lines of the other mode would change the number of
    // lines, and the lines are compared one to one by index below.
    QVERIFY(resample(source, b, Request{there, QSize(), false, false}));
    // The copy was made for a video of the first target's size, so that size is the source video
    // on the way back.
    QVERIFY(resample(b, back, Request{QSize(1280, 720), there, false, false}));
    const QList<QByteArray> want = script.split('\n');
    const QList<QByteArray> got = readFile(back).split('\n');
    // The copy in the middle is read too, since it alone shows whether an effect was turned into a
    // \move.
    const QList<QByteArray> between = readFile(b).split('\n');
    QCOMPARE(got.size(), want.size());
    QCOMPARE(between.size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
        // A Banner or Scroll whose speed no whole delay gives moves by \move
        // in the copy: the same text, its effect gone.
        const bool moved = (want.at(i).contains(",Banner;") || want.at(i).contains(",Scroll ")) &&
                           between.at(i).contains("\\move(") &&
                           !between.at(i).contains("Banner;") && !between.at(i).contains("Scroll ");
        if (moved) {
            // What follows the last brace is compared with what follows the last comma of the
            // source line. Such a line in the corpus must therefore have text without commas or
            // override blocks.
            QCOMPARE(got.at(i).mid(got.at(i).lastIndexOf('}') + 1),
                     want.at(i).mid(want.at(i).lastIndexOf(',') + 1));
            continue;
        }
        QList<double> a, c;
        QByteArrayList wa, wc;
        splitNumbers(want.at(i), &a, &wa);
        splitNumbers(got.at(i), &c, &wc);
        // The text between the numbers must be the same and the count of numbers equal before they
        // can be compared in pairs; otherwise one lost number would shift the rest.
        QVERIFY2(wa == wc && a.size() == c.size(),
                 qPrintable(QStringLiteral("line %1: %2")
                                .arg(i + 1)
                                .arg(TestLines::visible(QString::fromUtf8(got.at(i))))));
        // Allows one unit for rounding and 0.2 % for the scale itself: a 20 may be off by 1.04, a
        // 640 by 2.28.
        for (int k = 0; k < a.size(); ++k)
            QVERIFY2(std::abs(a.at(k) - c.at(k)) <= 1.0 + 0.002 * std::abs(a.at(k)),
                     qPrintable(QStringLiteral("line %1: %2 came back as %3")
                                    .arg(i + 1)
                                    .arg(a.at(k))
                                    .arg(c.at(k))));
    }
}

void TestAssResample::lineEndsKept()
{
    // The ends alternate between CR LF and LF and finish with a lone CR. A line that took its end
    // from a neighbour would differ at once, which a script with uniform ends could not show.
    const QByteArray script = "[Script Info]\r\nPlayResX: 1280\nPlayResY: 720\r\n\n[Events]\r\n"
                              "Dialogue: 0,0:00:00.00,0:00:01.00,Default,,10,0,0,,{\\pos(1,2)}a\n"
                              "Dialogue: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,b\r\n"
                              "Comment: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,c\r";
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("in.ass"));
    const QString output = dir.filePath(QStringLiteral("out.ass"));
    QVERIFY(writeFile(source, script));
    for (const bool layoutRes : {false, true}) {
        QVERIFY(resample(source, output, Request{QSize(1920, 1080), QSize(), false, layoutRes}));
        const QByteArray written = readFile(output);
        QStringList want = lineEnds(script);
        // A carriage return at the very end ends the last line as it did.
        want.last() = QStringLiteral("r");
        QStringList got = lineEnds(written);
        QVERIFY(written.endsWith("c\r"));
        got.last() = QStringLiteral("r");
        if (layoutRes) {
            // LayoutResX/Y follow PlayResY and take its line end.
            QCOMPARE(got.mid(3, 2), QStringList({QStringLiteral("rn"), QStringLiteral("rn")}));
            // Takes the two added lines out again, at indices 3 and 4 after the header and both
            // PlayRes lines, so that the rest can be compared with the source.
            got.erase(got.begin() + 3, got.begin() + 5);
        }
        QCOMPARE(got, want);
    }
}

void TestAssResample::encodings_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QByteArray>("byteOrderMark");
    QTest::newRow("UTF-8 with mark") << QByteArray("UTF-8") << QByteArray("\xef\xbb\xbf");
    QTest::newRow("UTF-16LE with mark") << QByteArray("UTF-16LE") << QByteArray("\xff\xfe");
    QTest::newRow("UTF-16BE with mark") << QByteArray("UTF-16BE") << QByteArray("\xfe\xff");
}

// Any encoding the restyler reads gives the copy of the UTF-8 script, with a
// UTF-8 byte-order mark as the source had a mark.
void TestAssResample::encodings()
{
    QFETCH(QByteArray, codec);
    QFETCH(QByteArray, byteOrderMark);

    const QString golden = kData + QLatin1String("/golden/tags.ass");
    // The added line brings in characters outside ASCII, together with a position whose new value
    // is checked at the end of the test.
    const QString text = QString::fromUtf8(readFile(golden)) +
                         QStringLiteral("Dialogue: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,"
                                        "{\\pos(640,360)}日本語の字幕\n");
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.ass"));
    // The same text without a mark gives the reference copy, so this test needs no expected file
    // and does not depend on what the resampler does to the tags.
    QVERIFY(writeFile(plain, text.toUtf8()));
    const QString source = dir.filePath(QStringLiteral("in.ass"));
    QVERIFY(writeFile(source, byteOrderMark + encoded(text, codec)));
    const Request request{QSize(960, 720), QSize(), false, false};
    QVERIFY(resample(plain, dir.filePath(QStringLiteral("want.ass")), request));
    QVERIFY(resample(source, dir.filePath(QStringLiteral("got.ass")), request));
    const QByteArray got = readFile(dir.filePath(QStringLiteral("got.ass")));
    // The copy is UTF-8 even when the source was UTF-16. The mark is three bytes long, which are
    // skipped before the comparison.
    QVERIFY(got.startsWith("\xef\xbb\xbf"));
    COMPARE_LINES(got.mid(3), readFile(dir.filePath(QStringLiteral("want.ass"))));
    // From 1280x720 to 960x720 the horizontal scale is 0.75 and the vertical 1, so \pos(640,360)
    // becomes \pos(480,360).
    QVERIFY(got.contains("\\pos(480,360)}日本語の字幕"));
}

void TestAssResample::readsAsLibass_data()
{
    QTest::addColumn<QByteArray>("script");
    // The rows vary one thing each around this script of 640x360. They state no expected values,
    // because readsAsLibass() takes those from what libass makes of the source.
    const QByteArray info = "[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 360\n";
    const QByteArray styleFormat =
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
        "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
        "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n";
    const QByteArray style = "Style: Default,DejaVu Sans,20,&H00FFFFFF,&H000000FF,&H00000000,"
                             "&H80000000,0,0,0,0,100,100,0,0,1,2,1,2,10,10,10,1\n";
    const QByteArray styles = "\n[V4+ Styles]\n" + styleFormat + style;
    const QByteArray eventFormat =
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    // \bord follows \pos directly because the pattern in readsAsLibass() looks for that very pair.
    // An event added to these rows has to keep it, with whole numbers that are not negative.
    const QByteArray event =
        "Dialogue: 0,0:00:00.00,0:00:05.00,Default,,0,0,0,,{\\pos(100,50)\\bord3}a\n";
    const QByteArray events = "\n[Events]\n" + eventFormat + event;
    const auto row = [](const char *name, const QByteArray &script) {
        QTest::newRow(name) << script;
    };
    // Covers letter case, numbers other than 0 and 1, leading blanks, trailing words and an empty
    // value. The copy must lead libass to the same setting in each case, since it decides whether
    // borders are scaled.
    for (const char *value : {"yes", "no", "1", "0", "true", "false", "Yes", "YES", "yEs", "2",
                              "-1", "   yes", "yes please", "10abc", ""})
        row(qPrintable(QStringLiteral("ScaledBorderAndShadow: '%1'").arg(QLatin1String(value))),
            info + "ScaledBorderAndShadow: " + value + "\n" + styles + events);
    row("ScaledBorderAndShadow absent", info + styles + events);
    row("the fifth field named Actor",
        info + styles + "\n[Events]\n" +
            "Format: Layer, Start, End, Style, Actor, MarginL, MarginR, MarginV, Effect, Text\n" +
            event);
    row("a custom style format",
        info + "\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, Outline, Shadow\n" +
            "Style: Default,DejaVu Sans,20,2,1\n" + events);
    // The setting comes after the styles it applies to, so a reader that goes through the script
    // once and scales the styles as it meets them would use the wrong factor.
    row("a custom format, then ScaledBorderAndShadow: no",
        info + "\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, Outline, Shadow\n" +
            "Style: Default,DejaVu Sans,20,2,1\n" + events +
            "[Script Info]\nScaledBorderAndShadow: no\n");
    row("ScaledBorderAndShadow: no before a custom format",
        info +
            "ScaledBorderAndShadow: no\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, "
            "Outline, Shadow\nStyle: Default,DejaVu Sans,20,2,1\n" +
            events);
    row("yes, then no: the last wins",
        info + "ScaledBorderAndShadow: yes\nScaledBorderAndShadow: no\n" + styles + events);
    row("an old FFmpeg conversion",
        "[Script Info]\n; Script generated by FFmpeg/Lavc58.54.100\nScriptType: v4.00+\n"
        "PlayResX: 640\nPlayResY: 360\n" +
            styles + events);
    // The second header doubles the play resolution after the styles were read. The target is
    // twice what libass ends up with, so the copy must count from 640x360 and not from 320x180.
    row("a second [Script Info] after the styles",
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 180\n" + styles +
            "\n[Script Info]\nPlayResX: 640\nPlayResY: 360\n" + events);
    // 0x280 is 640 and &h168 is 360, the size the other rows write in decimal.
    row("PlayRes in hexadecimal",
        "[Script Info]\nScriptType: v4.00+\nPlayResX:0x280\nPlayResY:&h168\n" + styles + events);
    row("PlayRes with words after it",
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 640 px\nPlayResY: 360;\n" + styles + events);
    row("info after an unknown header",
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 640\n[Aegisub Project Garbage]\n"
        "PlayResY: 360\n" +
            styles + events);
    // The same event stands again below a header that is not part of the format. The copy must
    // leave libass with the same number of events as the source does.
    row("events after an unknown header",
        info + styles + "\n[Events]\n" + eventFormat + event + "[Aegisub Extradata]\n" + event);
    row("a byte-order mark before a header",
        info + styles + "\xef\xbb\xbf[Events]\n" + eventFormat + event);
    row("Text before other fields",
        info + styles + "\n[Events]\nFormat: Layer, Start, End, Style, Text, MarginL, Effect\n" +
            "Dialogue: 0,0:00:00.00,0:00:05.00,Default,{\\pos(100,50)\\bord3}a, 20, b\n");
    // &H14 is 20 and 0x0c is 12. With the fractions and the unit, these are margins that a plain
    // conversion to a whole number would reject.
    row("margins in hexadecimal, with fractions and units",
        info + "\n[V4+ Styles]\n" + styleFormat +
            "Style: Default,DejaVu Sans,20,&H00FFFFFF,&H000000FF,&H00000000,&H80000000,0,0,0,0,"
            "100,100,0,0,1,2,1,2,&H14,10.5,0x0c,1\n" +
            "\n[Events]\n" + eventFormat +
            "Dialogue: 0,0:00:00.00,0:00:05.00,Default,,15px,&h10,7.9,,{\\pos(100,50)\\bord3}a\n");
    // "Style: Default" is 14 characters long, so mid(14) carries on with the comma and the
    // remaining fields.
    row("a star before the style's name",
        info + "\n[V4+ Styles]\n" + styleFormat + "Style: **Default" + style.mid(14) + events);
}

// What libass reads from a script, it reads from the copy at twice the size:
// play resolution, ScaledBorderAndShadow, styles, events and their \pos and
// \bord.
void TestAssResample::readsAsLibass()
{
    QFETCH(QByteArray, script);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("in.ass"));
    const QString output = dir.filePath(QStringLiteral("out.ass"));
    QVERIFY(writeFile(source, script));
    // Declared before the tracks, so it is destroyed after them.
    const std::unique_ptr<ASS_Library, void (*)(ASS_Library *)> owner(ass_library_init(),
                                                                      ass_library_done);
    ASS_Library *library = owner.get();
    ass_set_message_cb(
        library, [](int, const char *, va_list, void *) {}, nullptr);
    const auto read = [&](const QString &path) {
        QByteArray name = QFile::encodeName(path);
        return std::unique_ptr<ASS_Track, void (*)(ASS_Track *)>(
            ass_read_file(library, name.data(), nullptr), ass_free_track);
    };
    const auto before = read(source);
    QVERIFY(before);
    // Twice the size libass read, not the size written in the script. A factor of 2 keeps the
    // expected values whole, so they can be compared without a tolerance.
    const QSize target(2 * before->PlayResX, 2 * before->PlayResY);
    // On a video of the output's size, borders that are not scaled keep their size.
    QVERIFY(resample(source, output, Request{target, target, false, false}));
    const auto after = read(output);
    QVERIFY(after);
    QCOMPARE(QSize(after->PlayResX, after->PlayResY), target);
    QCOMPARE(after->ScaledBorderAndShadow, before->ScaledBorderAndShadow);
    QCOMPARE(after->n_styles, before->n_styles);
    // Style 0 is the default that libass puts into a new track itself. It does not come from the
    // script and so is not scaled.
    for (int i = 1; i < before->n_styles; ++i) {
        QCOMPARE(after->styles[i].FontSize, 2 * before->styles[i].FontSize);
        // Scaled borders grow with the play resolution. Unscaled ones are measured in video
        // pixels, and since source video and target are the same size here, their factor is 1.
        QCOMPARE(after->styles[i].Outline,
                 (before->ScaledBorderAndShadow ? 2 : 1) * before->styles[i].Outline);
        QCOMPARE(after->styles[i].MarginL, 2 * before->styles[i].MarginL);
        QCOMPARE(after->styles[i].MarginR, 2 * before->styles[i].MarginR);
        QCOMPARE(after->styles[i].MarginV, 2 * before->styles[i].MarginV);
    }
    QCOMPARE(after->n_events, before->n_events);
    // Without an event the loop below would check nothing and the test would pass.
    QVERIFY(before->n_events > 0);
    static const QRegularExpression pos(QStringLiteral("\\\\pos\\((\\d+),(\\d+)\\)\\\\bord(\\d+)"));
    for (int i = 0; i < before->n_events; ++i) {
        const QRegularExpressionMatch a = pos.match(QString::fromUtf8(before->events[i].Text));
        const QRegularExpressionMatch b = pos.match(QString::fromUtf8(after->events[i].Text));
        QVERIFY(a.hasMatch() && b.hasMatch());
        QCOMPARE(after->events[i].MarginL, 2 * before->events[i].MarginL);
        QCOMPARE(after->events[i].MarginR, 2 * before->events[i].MarginR);
        QCOMPARE(after->events[i].MarginV, 2 * before->events[i].MarginV);
        QCOMPARE(b.captured(1).toInt(), 2 * a.captured(1).toInt());
        QCOMPARE(b.captured(2).toInt(), 2 * a.captured(2).toInt());
        // The \bord3 of the rows becomes \bord6 with scaled borders and stays \bord3 without.
        QCOMPARE(b.captured(3).toInt(),
                 (before->ScaledBorderAndShadow ? 2 : 1) * a.captured(3).toInt());
    }
}

// The first column is what stands on the disk, with its mark and encoding. The second is the
// script the copy has to carry as bytes, once its own mark is taken off.
void TestAssResample::textKept_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("text");
    const QByteArray latin1 = readFile(kData + QLatin1String("/render/latin1-dialogue.ass"));
    const QByteArray utf8 = readFile(kData + QLatin1String("/render/utf8-dialogue.ass"));
    const QString unicode = QString::fromUtf8(utf8);
    // The file mixes two encodings, and the copy is expected to keep its bytes as they are instead
    // of converting one part to match the other.
    QTest::newRow("cp1252 with a UTF-8 line") << latin1 << latin1;
    QTest::newRow("UTF-8") << utf8 << utf8;
    QTest::newRow("UTF-8 with mark") << QByteArray("\xef\xbb\xbf") + utf8 << utf8;
    QTest::newRow("UTF-16LE") << QByteArray("\xff\xfe") + encoded(unicode, "UTF-16LE") << utf8;
    QTest::newRow("UTF-16BE") << QByteArray("\xfe\xff") + encoded(unicode, "UTF-16BE") << utf8;
}

// Every line says what it said, in the resample to any size and mode and in
// the restyle; a copy to the script's own size is the script itself.
void TestAssResample::textKept()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.ass"));
    const QString output = dir.filePath(QStringLiteral("out.ass"));
    QVERIFY(writeFile(input, source));
    const QByteArrayList want = textsOf(text);
    const QSize own = playRes(text);
    // The first two requests ask for the script's own size, once in each mode and aspect. The
    // other three change the size, covering a larger target, a smaller one and one with bars.
    for (const Request &r : {Request{own, QSize(), false, true}, Request{own, QSize(), true, false},
                             Request{QSize(1920, 1080), QSize(), false, true},
                             Request{QSize(854, 480), QSize(), false, false},
                             Request{QSize(960, 720), QSize(), true, true}}) {
        QVERIFY(resample(input, output, r));
        const QByteArray written = readFile(output);
        const QByteArray body = written.startsWith("\xef\xbb\xbf") ? written.mid(3) : written;
        // At the script's own size the whole body must be unchanged, numbers included. At other
        // sizes numbers may change, and what textOf() leaves is compared instead.
        if (r.target == own)
            COMPARE_LINES(body, text);
        QCOMPARE(textsOf(body), want);
    }
    VyrmASSGenerator restyler;
    // The restyler writes over the last copy, so the text read next is its own.
    QVERIFY(restyler.generateScript(input, output, QSize(1920, 1080), QFont(), Qt::white, 255, 0));
    QCOMPARE(textsOf(readFile(output)), want);
    checkLog(0);
}

// \t inside \t inside \t... as libass reads it: the tags of the innermost
// are scaled, with neither a stack frame nor a pass over the rest of the
// block per level (40,000 levels overflowed the stack).
void TestAssResample::deepNestingTakesLinearTime()
{
    QTemporaryDir dir;
    const QByteArray head = "[Script Info]\nPlayResX: 640\nPlayResY: 360\n\n[Events]\n"
                            "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
                            "Effect, Text\nDialogue: 0,0:00:00.00,0:00:05.00,Default,,0,0,0,,{";
    const int depth = 40000;
    // Returns the time the resample took, or -1 when it or the writing failed. Preparing the
    // source and reading the copy lie outside the measured span.
    const auto resampleTime = [&](const QByteArray &block, QByteArray *written) {
        const QString source = dir.filePath(QStringLiteral("in.ass"));
        const QString output = dir.filePath(QStringLiteral("out.ass"));
        if (!writeFile(source, head + block + "}x\n"))
            return qint64(-1);
        const qint64 start = processorMs();
        if (!resample(source, output, Request{QSize(1280, 720), QSize(), false, true}))
            return qint64(-1);
        const qint64 took = processorMs() - start;
        *written = readFile(output);
        return took;
    };
    QByteArray nestedCopy, flatCopy;
    const QByteArray nested =
        QByteArray("\\t(").repeated(depth) + "\\fs10" + QByteArray(")").repeated(depth);
    const qint64 deep = resampleTime(nested, &nestedCopy);
    // The yardstick is a block of similar length without nesting: 22,857 tags of 9 bytes make
    // 205,713 bytes, against 160,005 for the 40,000 nested levels.
    const qint64 flat = resampleTime(QByteArray("\\t(\\fs10)").repeated(depth * 4 / 7), &flatCopy);
    QVERIFY(deep >= 0 && flat >= 0);
    // The script doubles in size, so \fs10 becomes \fs20. The rest of the nest, with its closing
    // brackets, has to come back as it was.
    const QByteArray scaled =
        QByteArray("\\t(").repeated(depth) + "\\fs20" + QByteArray(")").repeated(depth) + "}x";
    QVERIFY(nestedCopy.contains(scaled));
    QCOMPARE(flatCopy.count("\\fs20"), depth * 4 / 7);
    // The comparison with the flat block cancels the speed of the machine, and the fixed 2000 ms
    // absorbs noise when both times are tiny. One pass per level would mean 40,000 passes over up
    // to 160,000 bytes and go far beyond this.
    QVERIFY2(deep < 5 * flat + 2000,
             qPrintable(QStringLiteral("nested %1 ms, flat %2 ms").arg(deep).arg(flat)));
}

void TestAssResample::hostileInput_data()
{
    QTest::addColumn<QByteArray>("input");

    // Opens the styles section with a short Format of its own, so rows can add a Style line right
    // after it and continue with the events.
    const QByteArray head = "[Script Info]\nPlayResX: 1280\nPlayResY: 720\n[V4+ Styles]\n"
                            "Format: Name, Fontsize, Outline, MarginL\n";
    const QByteArray events =
        "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
        "Text\n";
    QByteArray bytes;
    // 262,144 bytes in which each value occurs 1024 times, among them NUL, both line-end
    // characters and sequences that are not valid UTF-8.
    for (int i = 0; i < 4096 * 64; ++i)
        bytes += char(i % 256);
    QTest::newRow("every byte value") << bytes;
    QTest::newRow("every byte value after a header") << head + events + bytes;
    QTest::newRow("unclosed tags and blocks")
        << head + events +
               "Dialogue: 0,0,0,A,,0,0,0,,{\\pos(\n"
               "Dialogue: 0,0,0,A,,0,0,0,,{\\pos(1,2\\move(\\clip(m 1 2 l}\n"
               "Dialogue: 0,0,0,A,,0,0,0,,{\\t(\\t(\\t(\\bord(}}}{{\n"
               "Dialogue: 0,0,0,A,,0,0,0,,{\\p1}m 1 2 l 3 {\\p-5}{\\p999999}m 1 1\n";
    // Lines that stop before the fields their Format names, down to a Dialogue with nothing after
    // the colon and one that is all commas.
    QTest::newRow("missing fields")
        << head + "Style: A\nStyle: B,\n" + events + "Dialogue:\nDialogue: 0\nDialogue: ,,,,,,,,\n";
    // Numbers beyond an int, beyond a long long and, with 1e400, beyond a double, plus "nan" and
    // negative sizes, placed in styles, margins, an effect and tags.
    QTest::newRow("absurd values")
        << head + "Style: A,1e308,-1e308,-99999999999999999999\n" + events +
               "Dialogue: 0,0,0,A,,99999999999,-5,nan,Banner;1e308,{\\pos(1e308,-1e308)"
               "\\fs1e400\\bord-1\\clip(1e308,0,1,1)\\clip(-9999999999999999999,m 1e308 1)}x\n";
    // The second Format line replaces the first in the middle of the section, so the last Dialogue
    // is read with 100,000 unnamed fields.
    QTest::newRow("100,000-field lines") << head + "Style: A," + QByteArray(100000, ',') + "\n" +
                                                events + "Dialogue: " + QByteArray(100000, ',') +
                                                "{\\pos(1,1)}\nFormat:" + QByteArray(100000, ',') +
                                                "\nDialogue: " + QByteArray(100000, ',') + "\n";
    QByteArray tags = head + events + "Dialogue: 0,0,0,A,,0,0,0,,{";
    for (int i = 0; i < 50000; ++i)
        tags += "\\pos(1,2)\\t(\\bord3)\\r";
    QTest::newRow("50,000 tags in a block") << tags + "}x\n";
    // Scale and drawing levels are powers of two in the format, so a level of 5e66 can be neither
    // held in an int nor used as a shift count.
    QTest::newRow("scales and levels beyond int")
        << head + events +
               "Dialogue: 0,0,0,A,,0,0,0,,{\\clip(5e66,m 0 0 l 1 1)\\iclip(-5e66,m 1 1)"
               "\\clip(99999999999,m 0 0)\\p5e66}m 0 0 l 1 1{\\p-99999999999}"
               "{\\clip(1e300,2e300,-1e300,99999999999)\\move(1,2,3,4,1e300,-1e300)}\n";
    // Text comes first, so the tags stand before the style, margins and effect of the same line,
    // which a reader going from left to right has not yet seen.
    QTest::newRow("Text before the fields it names")
        << head + "[Events]\nFormat: Text, Layer, Start, End, Style, MarginL, MarginR, MarginV, "
                  "Effect\nDialogue: {\\pos(1,2)}x, 0,0:00:00.00,0:00:01.00,A,5,5,5,Banner;5\n";
    QTest::newRow("alignment beyond int on a turned line")
        << head + events + "Dialogue: 0,0,0,A,,0,0,0,,{\\an1e15\\a-1e15\\frz30\\pos(1,1)}x\n";
    // The most extreme ratios an int allows, one axis from 1 and the other from the largest value,
    // with a layout resolution turned the other way round.
    QTest::newRow("PlayRes of 1 and INT_MAX")
        << "[Script Info]\nPlayResX: 1\nPlayResY: 2147483647\nLayoutResX: 2147483647\n"
           "LayoutResY: 1\n" +
               events + "Dialogue: 0,0,0,A,,1,1,1,Scroll up;1;2147483647;1,{\\pos(1,1)}x\n";
}

// Never a crash, never a line lost.
void TestAssResample::hostileInput()
{
    QFETCH(QByteArray, input);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("in.ass"));
    const QString output = dir.filePath(QStringLiteral("out.ass"));
    QVERIFY(writeFile(source, input));
    // A normal size, the smallest possible and the largest an int holds. Together with the inputs
    // this drives the scale factors to both extremes.
    for (const QSize target : {QSize(960, 720), QSize(1, 1), QSize(2147483647, 2147483647)}) {
        for (const bool layoutRes : {true, false}) {
            QVERIFY(
                resample(source, output, Request{target, QSize(720, 480), !layoutRes, layoutRes}));
            const QByteArray written = readFile(output);
            // Counts line feeds, and one more for a last line without one, so a copy that merely
            // gains or loses the final line feed is not taken for a changed number of lines.
            const int inLines = input.count('\n') + (input.endsWith('\n') ? 0 : 1);
            const int outLines = written.count('\n') + (written.endsWith('\n') ? 0 : 1);
            // At most PlayResX/Y and LayoutResX/Y added.
            QVERIFY2(outLines >= inLines && outLines <= inLines + 4,
                     qPrintable(QStringLiteral("%1 lines in, %2 out").arg(inLines).arg(outLines)));
        }
    }
    checkLog(0);
}

void TestAssResample::refusesSource_data()
{
    // Names the source through another path. The second column is the log line on which the
    // refusal has to be reported, the same for all five rows.
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<int>("logLine");
    QTest::newRow("same path in another letter case") << QStringLiteral("A.ASS") << 2;
    QTest::newRow("dot in the path") << QStringLiteral("./a.ass") << 2;
    QTest::newRow("symbolic link to the source") << QStringLiteral("link.ass") << 2;
    QTest::newRow("hard link to the source") << QStringLiteral("hard.ass") << 2;
    QTest::newRow("through a linked folder") << QStringLiteral("linked-dir/a.ass") << 2;
}

void TestAssResample::refusesSource()
{
    QFETCH(QString, spelling);
    QFETCH(int, logLine);

    QTemporaryDir dir;
    const QDir d(dir.path());
    const QByteArray script = readFile(kData + QLatin1String("/golden/tags.ass"));
    const QString source = d.filePath(QStringLiteral("a.ass"));
    QVERIFY(writeFile(source, script));
    // The folder holds just a.ass up to here; the links used by the rows have to exist before the
    // resample is asked to write through them.
    QVERIFY(makeOtherSpellings(d, source));
    QVERIFY(
        !resample(source, d.filePath(spelling), Request{QSize(960, 720), QSize(), false, true}));
    // Opening the output for writing would already have emptied the source, so this shows that the
    // refusal came before the file was touched.
    QCOMPARE(readFile(source), script);
    checkLog(logLine);
}

void TestAssResample::failures_data()
{
    // Source and output are names inside the temporary folder that failures() prepares. The log
    // line tells how far the resample came: 1 for the target size, 2 for the paths, 3 for opening
    // and 4 for writing.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<int>("logLine");
    QTest::addColumn<VyrmASSResampler::Error>("error");
    QTest::addColumn<QString>("errorString");
    // The sentences a program shows, one cause each; the errors as the host knows them.
    const QString empty =
        QStringLiteral("the target size is empty (a width or height below 1): nothing was written");
    QTest::newRow("empty target") << QStringLiteral("a.ass") << QStringLiteral("out.ass")
                                  << QSize(0, 720) << 1 << VyrmASSResampler::EmptyTarget << empty;
    QTest::newRow("negative target")
        << QStringLiteral("a.ass") << QStringLiteral("out.ass") << QSize(1280, -1) << 1
        << VyrmASSResampler::EmptyTarget << empty;
    QTest::newRow("source missing")
        << QStringLiteral("missing.ass") << QStringLiteral("out.ass") << QSize(1280, 720) << 2
        << VyrmASSResampler::Refused
        << QStringLiteral("the subtitle file does not exist: nothing was written");
    QTest::newRow("output is the source")
        << QStringLiteral("a.ass") << QStringLiteral("./a.ass") << QSize(1280, 720) << 2
        << VyrmASSResampler::Refused
        << QStringLiteral("the output is the subtitle file itself (under another spelling, a "
                          "link, or its name in another letter case): nothing was written");
    QTest::newRow("source is a folder")
        << QStringLiteral("folder.ass") << QStringLiteral("out.ass") << QSize(1280, 720) << 3
        << VyrmASSResampler::OpenFailed
        << QStringLiteral(
               "the subtitle file is not a regular file or cannot be read: nothing was written");
    QTest::newRow("output in a missing folder")
        << QStringLiteral("a.ass") << QStringLiteral("gone/out.ass") << QSize(1280, 720) << 3
        << VyrmASSResampler::OpenFailed
        << QStringLiteral("the output could not be opened for writing (is its folder missing or "
                          "not writable, or the name a folder or a read-only file?)");
    // failures() makes full.ass a link to /dev/full, a Linux device that can be opened but fails
    // each write for lack of space. This reaches the write error without filling a disk.
    QTest::newRow("output on a full disk")
        << QStringLiteral("a.ass") << QStringLiteral("full.ass") << QSize(1280, 720) << 4
        << VyrmASSResampler::WriteFailed
        << QStringLiteral("the copy could not be written completely (is the disk full?)");
}

void TestAssResample::failures()
{
    QFETCH(QString, source);
    QFETCH(QString, output);
    QFETCH(QSize, target);
    QFETCH(int, logLine);
    QFETCH(VyrmASSResampler::Error, error);
    QFETCH(QString, errorString);

    QTemporaryDir dir;
    const QDir d(dir.path());
    // Prepares one object for each cause: a usable script, a folder with a script's name and an
    // output that cannot take data. The names missing.ass and gone are left out on purpose, since
    // their rows need them absent.
    QVERIFY(writeFile(d.filePath(QStringLiteral("a.ass")),
                      readFile(kData + QLatin1String("/golden/tags.ass"))));
    QVERIFY(d.mkdir(QStringLiteral("folder.ass")));
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), d.filePath(QStringLiteral("full.ass"))));
    VyrmASSResampler resampler;
    // An object that has not been used yet reports no error.
    QCOMPARE(resampler.error(), VyrmASSResampler::NoError);
    QVERIFY(!resampler.resample(d.filePath(source), d.filePath(output), target));
    if (logLine < 3)
        QVERIFY(!QFileInfo::exists(d.filePath(QStringLiteral("out.ass"))));
    checkLog(logLine);
    QCOMPARE(resampler.error(), error);
    QCOMPARE(resampler.errorString(), errorString);

    // Every call sets it: a success clears the cause, the next failure has it again.
    const QString copy = d.filePath(QStringLiteral("copy.ass"));
    // Uses the same object again and an output that no row names, so this call succeeds whatever
    // the row is about.
    QVERIFY(resampler.resample(d.filePath(QStringLiteral("a.ass")), copy, QSize(1280, 720)));
    QCOMPARE(resampler.error(), VyrmASSResampler::NoError);
    QCOMPARE(resampler.errorString(), QString());
    // Repeats the failing call after the success, which shows that the cause is set anew and not
    // just remembered from the first time.
    QVERIFY(!resampler.resample(d.filePath(source), d.filePath(output), target));
    QCOMPARE(resampler.error(), error);
    QCOMPARE(resampler.errorString(), errorString);
    TestTmpDir::takeLog();
}

void TestAssResample::pictureArea_data()
{
    QTest::addColumn<QSize>("video");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QRect>("area");
    // The width fits, so the height becomes 960 * 720 / 1280 = 540, and the remaining 180 rows are
    // split into 90 above and 90 below.
    QTest::newRow("16:9 in 4:3") << QSize(1280, 720) << QSize(960, 720) << QRect(0, 90, 960, 540);
    QTest::newRow("4:3 in 16:9") << QSize(640, 480) << QSize(1280, 720) << QRect(160, 0, 960, 720);
    // 853 - 640 leaves 213 columns, which do not halve. The left bar gets 106 and the right 107.
    QTest::newRow("odd difference")
        << QSize(640, 480) << QSize(853, 480) << QRect(106, 0, 640, 480);
    // 848 / 480 is 1.767 against 1.778 for the video, about 0.6 % apart. The picture fills the
    // target instead of leaving bars a pixel or two wide.
    QTest::newRow("within 1 %") << QSize(1280, 720) << QSize(848, 480) << QRect(0, 0, 848, 480);
    QTest::newRow("no video") << QSize() << QSize(848, 480) << QRect(0, 0, 848, 480);
    // The exact height would round to 0. It is kept at 1 row, centred at (100 - 1) / 2 = 49, and
    // the product of such sizes must not overflow on the way.
    QTest::newRow("very wide") << QSize(2147483647, 1) << QSize(100, 100) << QRect(0, 49, 100, 1);
}

void TestAssResample::pictureArea()
{
    QFETCH(QSize, video);
    QFETCH(QSize, target);
    QFETCH(QRect, area);
    QCOMPARE(VyrmASSResampler::pictureArea(video, target), area);
}

// The renderer reads what the resample wrote.
void TestAssResample::libassReadsCopy()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.ass"));
    // The source gives its height alone, so the copy depends on the width the resampler works out
    // for it.
    QVERIFY(resample(kData + QLatin1String("/golden/ssa-only-playresy.ssa"), output,
                     Request{QSize(1280, 720), QSize(), false, true}));
    ASS_Library *library = ass_library_init();
    ass_set_message_cb(
        library, [](int, const char *, va_list, void *) {}, nullptr);
    QByteArray name = QFile::encodeName(output);
    ASS_Track *track = ass_read_file(library, name.data(), nullptr);
    QVERIFY(track);
    QCOMPARE(track->PlayResX, 1280);
    QCOMPARE(track->PlayResY, 720);
    // LayoutRes mode records the size the script was laid out for, 640x480, with the width derived
    // from the height as 4:3. Positions and margins are scaled all the same.
    QCOMPARE(track->LayoutResX, 640);
    QCOMPARE(track->LayoutResY, 480);
    QCOMPARE(track->n_events, 3);
    // The scale is 1280 / 640 = 2 across and 720 / 480 = 1.5 down, so the two numbers of the
    // position come from different factors. The margin below is horizontal.
    QCOMPARE(QByteArray(track->events[1].Text), QByteArray("{\\pos(640,360)}LF next"));
    QCOMPARE(track->events[1].MarginL, 20);
    // The track goes before the library it was made from.
    ass_free_track(track);
    ass_library_done(library);
}

void TestAssResample::command_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("golden");
    // An empty golden name marks a command line that has to be rejected. command() then expects no
    // output file and does not look at any contents.
    const auto row = [](const char *name, const QStringList &options, int exitCode,
                        const char *golden) {
        QTest::newRow(name) << options << exitCode << QString::fromLatin1(golden);
    };
    const QString size = QStringLiteral("--size");
    const QString resample = QStringLiteral("--resample");
    row("explicit stretch",
        {size, QStringLiteral("960x720"), resample, QStringLiteral("--no-layout-res")}, 0,
        "tags.ass.960x720-stretch-explicit.expected");
    row("borders",
        {size, QStringLiteral("960x720"), resample, QStringLiteral("--aspect"),
         QStringLiteral("borders")},
        0, "tags.ass.960x720-borders.expected");
    row("stretch named",
        {size, QStringLiteral("854x480"), resample, QStringLiteral("--aspect"),
         QStringLiteral("stretch")},
        0, "tags.ass.854x480-layoutres.expected");
    // Naming the video the script already assumes must give the same copy as naming none, so both
    // rows share one expected file.
    row("source video equal to PlayRes",
        {size, QStringLiteral("854x480"), resample, QStringLiteral("--source-video"),
         QStringLiteral("1280x720")},
        0, "tags.ass.854x480-layoutres.expected");
    // From here on the program has to reject the request with exit code 2: a size that is missing
    // or empty, or a value it does not know.
    row("no size", {resample}, 2, "");
    row("empty size", {size, QStringLiteral("0x720"), resample}, 2, "");
    row("bad aspect",
        {size, QStringLiteral("960x720"), resample, QStringLiteral("--aspect"),
         QStringLiteral("crop")},
        2, "");
    row("bad source video",
        {size, QStringLiteral("960x720"), resample, QStringLiteral("--source-video"),
         QStringLiteral("0x480")},
        2, "");
    // This row and the next give options of the resample without --resample; the last one does the
    // reverse, with an option of the restyle beside it. Neither may be ignored in silence.
    row("source video without resample",
        {size, QStringLiteral("960x720"), QStringLiteral("--source-video"),
         QStringLiteral("720x480")},
        2, "");
    row("no-layout-res without resample",
        {size, QStringLiteral("960x720"), QStringLiteral("--no-layout-res")}, 2, "");
    row("font with resample",
        {size, QStringLiteral("960x720"), resample, QStringLiteral("--font"),
         QStringLiteral("Arial")},
        2, "");
}

void TestAssResample::command()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, golden);

    QTemporaryDir dir;
    QVERIFY(QFile::copy(kData + QLatin1String("/golden/tags.ass"),
                        dir.filePath(QStringLiteral("tags.ass"))));
    // Runs in the temporary folder, so the bare names resolve there and the program writes nothing
    // among the test data.
    const ProgramRun run =
        runProgram(vyrmavsPath(),
                   QStringList{QStringLiteral("style"), QStringLiteral("tags.ass"),
                               QStringLiteral("-o"), QStringLiteral("out.ass")} +
                       options,
                   dir.path());
    QCOMPARE(run.exitCode, exitCode);
    // Silent on success and exactly one line on failure, which also rules out stray warnings on
    // the error stream.
    QCOMPARE(run.err.count('\n'), exitCode == 0 ? 0 : 1);
    if (golden.isEmpty()) {
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out.ass"))));
        return;
    }
    COMPARE_LINES(readFile(dir.filePath(QStringLiteral("out.ass"))),
                  readFile(kData + QLatin1String("/golden/") + golden));
}

// Every golden case of the restyle, through the command without --resample.
void TestAssResample::commandWithoutResampleIsTheRestyle()
{
    const QDir restyle(QStringLiteral(VYRM_TEST_DATA "/assstyle/restyle"));
    const QStringList cases =
        restyle.entryList({QStringLiteral("*.ass"), QStringLiteral("*.ssa")}, QDir::Files);
    // A wrong or empty folder gives an empty list, with which the loop would pass without testing
    // anything.
    QVERIFY(cases.size() > 10);
    for (const QString &file : cases) {
        // These need a request the command line cannot make.
        if (file.startsWith(QLatin1String("replace-styles")) ||
            file == QLatin1String("width-product-wraps.ass"))
            continue;
        QTemporaryDir dir;
        QVERIFY(QFile::copy(restyle.filePath(file), dir.filePath(file)));
        const ProgramRun run =
            runProgram(vyrmavsPath(),
                       {QStringLiteral("style"), file, QStringLiteral("-o"),
                        QStringLiteral("out.") + file.section(QLatin1Char('.'), -1),
                        QStringLiteral("--size"), QStringLiteral("1280x720")},
                       dir.path());
        // The case without a styles section ends with exit code 1, yet its output is compared like
        // the others, so the program has to write a file there too.
        QCOMPARE(run.exitCode, file == QLatin1String("no-styles-section.ass") ? 1 : 0);
        QVERIFY2(
            readFile(dir.filePath(QStringLiteral("out.") + file.section(QLatin1Char('.'), -1))) ==
                readFile(restyle.filePath(file + QLatin1String(".expected"))),
            qPrintable(file));
    }
}

VYRM_TEST_MAIN(QCoreApplication, TestAssResample)

#include "tst_assresample.moc"
