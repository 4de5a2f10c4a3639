// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "testsupport.h"
#include "vyrmassgenerator.h"
#include "vyrmfontweight.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <ass/ass.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// VYRM_TEST_DATA has to be a string literal, because the folder name is joined to it by literal
// concatenation at compile time. Below this folder, restyle/ holds scripts with their ".expected"
// copies and style/ holds the expected style files.
const QString kData = QStringLiteral(VYRM_TEST_DATA "/assstyle");

// One failure entry of the given line and function, or nothing when line is 0.
void checkLog(int line, const QString &function)
{
    // The line is matched as an exact number. The values in the rows and calls below (66, 115,
    // 120, 322, 327 and 331) therefore have to follow when the reporting statements in the
    // generator move.
    TestTmpDir::checkOneEntry("vyrmassgenerator", line, function);
}

// The written file against its golden file; nothing may have been logged.
void compareWithGolden(const QString &written, const QString &golden)
{
    // Takes two paths, not contents, so a test that changes the written text first has to save it
    // again, as restyleLineEnds() does.
    COMPARE_LINES(readFile(written), readFile(golden));
    // A mismatch leaves the log unchecked, so the first failure stands alone. A test that expects
    // an entry must check it before calling this, as restyle() does, since the log has to be empty
    // here.
    if (!QTest::currentTestFailed())
        checkLog(0, QString());
}

// Every line ends in CR LF and nothing else ends a line.
int crlfLines(const QByteArray &text)
{
    // Returns the number of line feeds if each one follows a carriage return, and -1 otherwise.
    // "a\r\nb\r\n" gives 2, "a\nb\n" gives -1, and empty text gives 0.
    int lines = 0;
    for (int i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) {
        // The test for i == 0 comes first because a line feed at the very start has no byte before
        // it to look at.
        if (i == 0 || text.at(i - 1) != '\r')
            return -1;
        ++lines;
    }
    // Text after the last line feed also gives -1, so a copy whose last line lacks its line end
    // never matches a count from inputLines().
    return text.isEmpty() || text.endsWith('\n') ? lines : -1;
}

// Lines as the restyler and libass read them: a line feed, a carriage
// return or both in this order end a line.
int inputLines(const QByteArray &text)
{
    // Counts over raw bytes. "a\rb\r\r\nc\r" has 4 lines: the first CR, the second CR, the CR LF
    // pair and the last CR each end one.
    int lines = 0;
    for (int i = 0; i < text.size(); ++i) {
        // Steps from the CR to its LF, so that the pair is counted once by the line below and not
        // twice.
        if (text.at(i) == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
            ++i;
        lines += text.at(i) == '\n' || text.at(i) == '\r' ? 1 : 0;
    }
    // Text left after the last line end counts as one more line, because the copy closes it with
    // CR LF. Empty input has no line at all, and "x" has one.
    const bool ended = text.isEmpty() || text.endsWith('\n') || text.endsWith('\r');
    return lines + (ended ? 0 : 1);
}

// The weight is on the 0 to 99 scale of VyrmFontWeight, where 50 is normal and 75 is bold, not on
// Qt 6's scale of 1 to 1000. VyrmFontWeight::set does the conversion for the Qt version in use.
QFont requestFont(const QString &family, int points, int weight, bool italic, bool underline,
                  bool strikeOut)
{
    QFont font(family);
    font.setPointSize(points);
    VyrmFontWeight::set(font, weight);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    return font;
}

// The request of every restyling row: only used where styles are replaced.
bool restyle(VyrmASSGenerator &generator, const QString &source, const QString &output,
             QSize playResolution)
{
    // TestAssStyle has a slot of the same name that hides this function inside the class, so the
    // tests call it as ::restyle. Opacity 192 comes out as transparency 255 - 192 = 63, or 3f. The
    // colour, that 3f, the size of 12 and the margin of 25 are what libassReadsRestyledScript()
    // looks for once styles are replaced.
    return generator.generateScript(source, output, playResolution,
                                    requestFont(QStringLiteral("Arial"), 12, 75, true, true, true),
                                    QColor(255, 255, 0), 192, 25);
}

// Owns the libass library handle. Declare it before the tracks read with it, so that they are
// freed first, and pass it by reference: a copy would release the same handle a second time.
struct AssLibrary
{
    AssLibrary() : library(ass_library_init())
    {
        // Replaces libass's own message output with a function that prints nothing. The lambda
        // must not capture anything, or it would no longer convert to the plain function pointer
        // that libass takes.
        ass_set_message_cb(
            library, [](int, const char *, va_list, void *) {}, nullptr);
    }
    ~AssLibrary() { ass_library_done(library); }
    ASS_Library *library;
};

using AssTrack = std::unique_ptr<ASS_Track, decltype(&ass_free_track)>;

// The result is null when libass can't read the file, so callers check it before use. A null
// unique_ptr doesn't call its deleter, which makes that case need no extra handling.
AssTrack readTrack(const AssLibrary &ass, const QString &path)
{
    // A named, modifiable array, because ass_read_file takes a char pointer that isn't const.
    QByteArray name = QFile::encodeName(path);
    return AssTrack(ass_read_file(ass.library, name.data(), nullptr), &ass_free_track);
}

// The first style of that name that the script itself defines: libass puts
// built-in styles of its own before them.
const ASS_Style *findStyle(const AssLibrary &ass, const ASS_Track *track, const char *name)
{
    // A script without styles of its own: after parsing, its track holds just the styles that
    // libass adds by itself. Their number is the index at which the script's own styles begin in
    // another track.
    char empty[] = "[Script Info]\nScriptType: v4.00+\n";
    // The length leaves out the terminating NUL, which isn't part of the script.
    const AssTrack builtIn(ass_read_memory(ass.library, empty, sizeof empty - 1, nullptr),
                           &ass_free_track);
    // Starting after the built-in styles matters for the name "Default", which libass uses as
    // well: a search from 0 could return its style and hide a missing one in the script. The
    // pointer returned points into the track and is dead once that track is freed or replaced.
    for (int i = builtIn ? builtIn->n_styles : 0; i < track->n_styles; ++i)
        if (qstrcmp(track->styles[i].Name, name) == 0)
            return &track->styles[i];
    return nullptr;
}
} // namespace

// Qt Test runs each slot once for every row that the slot with the same name and "_data" adds, and
// once if there is none. The rows call VyrmASSGenerator, or the command in the last two tests, on
// files in a temporary folder of their own. The result is then judged by golden files, by single
// fields or by what libass reads, and mostly also by the log.
class TestAssStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test row and empties the log, so an entry left by one row isn't taken for
    // a failure of the next.
    void init() { TestTmpDir::takeLog(); }

    void colorText_data();
    void colorText();
    void styleFile_data();
    void styleFile();
    void styleFontFields_data();
    void styleFontFields();
    void boldRule();
    void styleNameCheck_data();
    void styleNameCheck();
    void otherEndingWritesNothing();
    void restyle_data();
    void restyle();
    void restyleEncodings_data();
    void restyleEncodings();
    void restyleLineEnds_data();
    void restyleLineEnds();
    void longLineTakesLinearTime();
    void restyleRefusesSource_data();
    void restyleRefusesSource();
    void writeFailures_data();
    void writeFailures();
    void hostileInput_data();
    void hostileInput();
    void styleLinesWithManyFields_data();
    void styleLinesWithManyFields();
    void libassReadsStyleFile();
    void libassReadsRestyledScript();
    void noPlayResolution_data();
    void noPlayResolution();
    void command_data();
    void command();
    void commandRestyles();
};

// The text is transparency, blue, green, red, two hex digits each. Transparency is 255 minus the
// opacity: 128 gives 127, or 7f. The colour 12 34 56 is turned round to 563412.
void TestAssStyle::colorText_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<QString>("text");
    QTest::newRow("opaque red") << QColor(255, 0, 0) << 255 << QStringLiteral("000000ff");
    QTest::newRow("transparent blue") << QColor(0, 0, 255) << 0 << QStringLiteral("ffff0000");
    QTest::newRow("half white") << QColor(255, 255, 255) << 128 << QStringLiteral("7fffffff");
    // The colour carries an alpha of 7 while the request says 255. The leading 00 shows that the
    // argument wins; a use of the colour's own alpha would give f8.
    QTest::newRow("colour's own alpha unused")
        << QColor(0x12, 0x34, 0x56, 7) << 255 << QStringLiteral("00563412");
    QTest::newRow("alpha above 255 is opaque")
        << QColor(255, 0, 0) << 300 << QStringLiteral("000000ff");
}

void TestAssStyle::colorText()
{
    QFETCH(QColor, colour);
    QFETCH(int, alpha);
    QFETCH(QString, text);
    // An opacity of 300 lies outside what QColor::setAlpha takes, so that row is tested through
    // generateScript alone.
    if (alpha >= 0 && alpha <= 255) {
        QColor withAlpha = colour;
        withAlpha.setAlpha(alpha);
        QCOMPARE(colorToString(withAlpha), text);
    }

    // generateScript takes the opacity from its own argument.
    QTemporaryDir dir;
    // This file is never created. For an .srt source the generator makes the style file from the
    // names and the request, and succeeds without a subtitle file to read.
    const QString source = dir.filePath(QStringLiteral("a.srt"));
    VyrmASSGenerator generator;
    QVERIFY(generator.generateScript(source, source + QLatin1String(".style"), QSize(640, 480),
                                     QFont(QStringLiteral("Arial")), colour, alpha, 0));
    const QByteArray style = readFile(source + QLatin1String(".style"));
    // The commas and the fixed colour that follows tie the text to the first colour field, so a
    // match elsewhere in the line can't pass the test.
    QVERIFY2(style.contains(QByteArray(",&H" + text.toLatin1() + ",&HFF000000,")),
             style.constData());
}

// The values of each row must be streamed in the order of the columns above them. Both rows also
// use a source ending other than plain .srt: an upper-case one, which has to be recognised too,
// and .sub.
void TestAssStyle::styleFile_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QSize>("playResolution");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("alpha");
    QTest::addColumn<int>("marginV");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Arial, Helvetica 12 pt red, upper-case SRT")
        << QStringLiteral("b.SRT") << QStringLiteral("b.SRT.style") << QSize(1280, 720)
        << requestFont(QStringLiteral("Arial, Helvetica"), 12, 50, false, false, false)
        << QColor(Qt::red) << 255 << 20 << QStringLiteral("arial-12-red.style.expected");
    // Takes the limits together: 58 is the lowest weight that counts as bold, opacity 0 is written
    // as transparency ff, and the bottom margin is 0.
    QTest::newRow("微软雅黑 18 pt bold blue transparent, sub")
        << QStringLiteral("clip.sub") << QStringLiteral("clip.sub.style") << QSize(1920, 1080)
        << requestFont(QStringLiteral("微软雅黑"), 18, 58, true, true, true) << QColor(Qt::blue)
        << 0 << 0 << QStringLiteral("microsoft-yahei-bold-blue.style.expected");
}

void TestAssStyle::styleFile()
{
    QFETCH(QString, source);
    QFETCH(QString, output);
    QFETCH(QSize, playResolution);
    QFETCH(QFont, font);
    QFETCH(QColor, colour);
    QFETCH(int, alpha);
    QFETCH(int, marginV);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    VyrmASSGenerator generator;
    QVERIFY(generator.generateScript(dir.filePath(source), dir.filePath(output), playResolution,
                                     font, colour, alpha, marginV));
    // Compares the whole file, so a change to any fixed field or header line of the style file
    // needs new golden files as well.
    compareWithGolden(dir.filePath(output), kData + QLatin1String("/style/") + expected);
}

// The expected text is family, size, an empty part, then bold, italic, underline and strike-out.
// The empty part stands where the colours are in the real line and isn't compared. -1 means on and
// 0 means off, and the size is twice the point size.
void TestAssStyle::styleFontFields_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("fields");

    const auto font = [](const QString &family, int points, int weight) {
        return requestFont(family, points, weight, false, false, false);
    };
    QTest::newRow("12 pt gives Fontsize 24")
        << font(QStringLiteral("Arial"), 12, 50) << QStringLiteral("Arial,24,,0,0,0,0");
    QTest::newRow("family up to its first comma")
        << font(QStringLiteral("Arial, Helvetica, sans"), 10, 50)
        << QStringLiteral("Arial,20,,0,0,0,0");
    QTest::newRow("weight 57 is not bold")
        << font(QStringLiteral("Arial"), 12, 57) << QStringLiteral("Arial,24,,0,0,0,0");
    QTest::newRow("weight 58 is bold")
        << font(QStringLiteral("Arial"), 12, 58) << QStringLiteral("Arial,24,,-1,0,0,0");
    QTest::newRow("italic, underline, strike-out")
        << requestFont(QStringLiteral("Arial"), 12, 50, true, true, true)
        << QStringLiteral("Arial,24,,0,-1,-1,-1");
    // requestFont can only choose between italic and upright, so the oblique style is set on the
    // finished font.
    QFont oblique = font(QStringLiteral("Arial"), 12, 50);
    oblique.setStyle(QFont::StyleOblique);
    QTest::newRow("oblique counts as italic") << oblique << QStringLiteral("Arial,24,,0,-1,0,0");
    // If a name were put into a template with QString::arg and more arg calls followed, the %1 or
    // %8 in it would be replaced by the next value. The name has to come out unchanged.
    QTest::newRow("percent and digit in the name stay")
        << font(QStringLiteral("My %1 %8 Font"), 12, 50)
        << QStringLiteral("My %1 %8 Font,24,,0,0,0,0");
    // Written as it is, this name would put "[Events]" on a line of its own and open a new section
    // in the style file. Cutting at the line break keeps the style on one line.
    QTest::newRow("line break ends the name")
        << font(QStringLiteral("Evil\n[Events]"), 12, 50) << QStringLiteral("Evil,24,,0,0,0,0");
    QTest::newRow("NUL ends the name")
        << font(QStringLiteral("Evil") + QChar(0) + QStringLiteral("Sans"), 12, 50)
        << QStringLiteral("Evil,24,,0,0,0,0");
    // Not the platform's default font, which differs between systems and Qt versions.
    QTest::newRow("no family and no size: Arial at 12 points")
        << QFont() << QStringLiteral("Arial,24,,0,0,0,0");
    // A family that was set, but to an empty string, must be treated like one that was never set.
    // The size of 10 is still used and gives 20.
    QFont emptyFamily(QString(), 10);
    QTest::newRow("an empty family is Arial") << emptyFamily << QStringLiteral("Arial,20,,0,0,0,0");
    QFont sizeOnly;
    sizeOnly.setPointSize(9);
    QTest::newRow("a size alone keeps it") << sizeOnly << QStringLiteral("Arial,18,,0,0,0,0");
    // Twice 2000000000 is 4000000000, above the 2147483647 that a 32-bit int can hold, so the
    // doubling needs a wider type.
    QTest::newRow("huge point size doubles without overflow")
        << font(QStringLiteral("Arial"), 2000000000, 50)
        << QStringLiteral("Arial,4000000000,,0,0,0,0");
}

// The command line's weight scale (Qt 5's) and the bold rule agree on every
// Qt version.
void TestAssStyle::boldRule()
{
    // Goes through the whole scale, so that the conversion in set and the limit in isBold can't
    // drift apart at any single weight.
    for (int weight = 0; weight <= 99; ++weight) {
        QFont font;
        VyrmFontWeight::set(font, weight);
        QVERIFY2(VyrmFontWeight::isBold(font) == (weight >= VyrmFontWeight::kBold),
                 qPrintable(QString::number(weight)));
    }
    // The weights from here on come from Qt's own names, not through VyrmFontWeight::set, as for a
    // font that other code has built. The limit lies between Medium and DemiBold, and bold and
    // normal read back as 75 and 50.
    QFont font;
    font.setWeight(QFont::Medium);
    QVERIFY(!VyrmFontWeight::isBold(font));
    font.setWeight(QFont::DemiBold);
    QVERIFY(VyrmFontWeight::isBold(font));
    font.setBold(true);
    QCOMPARE(VyrmFontWeight::of(font), 75);
    font.setWeight(QFont::Normal);
    QCOMPARE(VyrmFontWeight::of(font), 50);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Between Medium (500) and DemiBold (600) the nearer one decides.
    font.setWeight(QFont::Weight(550));
    // 550 is equally far from 500 and 600, and the tie goes to the lighter side. From 551 on
    // DemiBold is nearer. The check is limited to Qt 6 because Qt 5 has another weight scale.
    QVERIFY(!VyrmFontWeight::isBold(font));
    font.setWeight(QFont::Weight(551));
    QVERIFY(VyrmFontWeight::isBold(font));
#endif
}

void TestAssStyle::styleFontFields()
{
    QFETCH(QFont, font);
    QFETCH(QString, fields);

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.srt"));
    const QString output = source + QLatin1String(".style");
    VyrmASSGenerator generator;
    QVERIFY(generator.generateScript(source, output, QSize(1280, 720), font, QColor(Qt::white), 255,
                                     7));
    const QList<QByteArray> lines = readFile(output).split('\n');
    // Ten lines plus the empty piece after the last line feed. The style file ends its lines in LF
    // alone, unlike a restyled copy with its CR LF, so no carriage return is left on the pieces.
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines.last(), QByteArray());
    // Compare the font fields; the colour and the fixed fields are other rows' job.
    const QStringList got = QString::fromUtf8(lines.at(9)).split(QLatin1Char(','));
    // A comma left in the family name would split it into two fields, raise this count and shift
    // every field after it.
    QCOMPARE(got.size(), 23);
    const QStringList parts = fields.split(QLatin1Char(','));
    QCOMPARE(got.at(0), QStringLiteral("Style: Default"));
    QCOMPARE(got.at(1), parts.at(0));
    QCOMPARE(got.at(2), parts.at(1));
    // Fields 3 to 6 of the style line are the four colours, so the four switches begin at 7 there
    // but at 3 in the row's text.
    QCOMPARE(got.mid(7, 4), parts.mid(3, 4));
    // Field 21 is the vertical margin, the 7 passed in the call above.
    QCOMPARE(got.at(21), QStringLiteral("7"));
}

// An accepted output path begins with the complete source path, its ending included, and ends in
// ".style". Letter case doesn't matter and more text may stand in between. "b.style" fails for
// "b.srt" because the ".srt" is missing from it.
void TestAssStyle::styleNameCheck_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("accepted");

    const auto row = [](const char *name, const char *source, const char *output, bool accepted) {
        QTest::newRow(name) << QString::fromUtf8(source) << QString::fromUtf8(output) << accepted;
    };
    row("b.SRT to b.SRT.style", "b.SRT", "b.SRT.style", true);
    row("letter case ignored", "b.srt", "B.SRT.STYLE", true);
    row("longer name after the source", "b.sub", "b.sub.default.style", true);
    // The source is recognised by its last letters, with no dot needed before them.
    row("ending without a dot", "bsrt", "bsrt.style", true);
    row("b.style does not begin with the source", "b.srt", "b.style", false);
    row("output not ending in .style", "b.srt", "b.srt.ass", false);
    row("output in another folder", "b.srt", "other/b.srt.style", false);
}

void TestAssStyle::styleNameCheck()
{
    QFETCH(QString, source);
    QFETCH(QString, output);
    QFETCH(bool, accepted);

    QTemporaryDir dir;
    // The folder has to exist, so that the row with the output in another folder is refused for
    // its name and not because the file couldn't be opened.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("other")));
    VyrmASSGenerator generator;
    QCOMPARE(generator.generateScript(dir.filePath(source), dir.filePath(output), QSize(1280, 720),
                                      QFont(QStringLiteral("Arial")), QColor(Qt::white), 255, 0),
             accepted);
    // A refusal must come before the output is opened, since even an empty style file would fail
    // here.
    QCOMPARE(QFileInfo::exists(dir.filePath(output)), accepted);
    checkLog(accepted ? 0 : 120, QStringLiteral("generateScriptForSRTorSUB"));
}

// An ending the generator has no work for isn't an error to the caller: the call returns true,
// although it leaves one entry in the log. The content here is valid SRT, which shows that the
// name decides and not the text.
void TestAssStyle::otherEndingWritesNothing()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("b.txt"));
    QVERIFY(writeFile(source, "1\n00:00:01,000 --> 00:00:02,000\nHello\n"));
    VyrmASSGenerator generator;
    QVERIFY(generator.generateScript(source, source + QLatin1String(".style"), QSize(1280, 720),
                                     QFont(), QColor(Qt::white), 255, 0));
    // Lists the whole folder, so a file left under any other name would be noticed too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QStringLiteral("b.txt")});
    checkLog(66, QStringLiteral("generateScript"));
}

void TestAssStyle::restyle_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("playResolution");
    QTest::addColumn<bool>("keepStyles");
    QTest::addColumn<bool>("result");

    const QSize hd(1280, 720);
    // The row name is at once the name of the script in restyle/, of the written copy and, with
    // ".expected" added, of its golden file. Rows made here keep the script's styles.
    const auto row = [&](const char *file, bool result = true) {
        QTest::newRow(file) << QString::fromLatin1(file) << hd << true << result;
    };
    row("rescale-1920-to-1280.ass");
    row("equal-widths.ass");
    row("size-0-stops-rescaling.ass");
    row("size-200-stops-rescaling.ass");
    row("size-not-a-number-stops-rescaling.ass");
    row("size-overflow-stops-rescaling.ass");
    row("blank-line-after-format.ass");
    row("comment-line-after-format.ass");
    row("format-without-fontsize.ass");
    row("format-without-colon.ass");
    row("fontsize-column-spacing.ass");
    row("header-keys-in-dialogue.ass");
    row("lf-in-crlf-out-no-final-line-end.ass");
    row("crlf-in.ass");
    row("no-playresx-never-rescaled.ass");
    row("playresx-after-styles.ass");
    row("playresx-not-a-number.ass");
    row("playresx-overflow.ass");
    row("playresx-without-colon.ass");
    row("scripttype-v4.ssa");
    row("non-ascii.ass");
    row("latin1-text.ass");
    // Nothing to restyle, kept or replaced: the copy is whole, the call false.
    row("no-styles-section.ass", false);
    // Uses the same file and golden file as the row before. With no styles section there is no
    // place to put the requested style, so replacing changes nothing either.
    QTest::newRow("no-styles-section.ass replacing")
        << QStringLiteral("no-styles-section.ass") << hd << false << false;
    // At this width a font size of 22 already gives a product of 2200000000, more than a 32-bit
    // int can hold. The scaling has to be worked out in a wider type.
    QTest::newRow("width-product-wraps.ass")
        << QStringLiteral("width-product-wraps.ass") << QSize(100000000, 720) << true << true;
    QTest::newRow("replace-styles-v4plus.ass")
        << QStringLiteral("replace-styles-v4plus.ass") << hd << false << true;
    QTest::newRow("replace-styles-v4.ssa")
        << QStringLiteral("replace-styles-v4.ssa") << hd << false << true;
}

void TestAssStyle::restyle()
{
    QFETCH(QString, file);
    QFETCH(QSize, playResolution);
    QFETCH(bool, keepStyles);
    QFETCH(bool, result);

    QTemporaryDir dir;
    const QString input = kData + QLatin1String("/restyle/") + file;
    const QString output = dir.filePath(file);
    VyrmASSGenerator generator;
    generator.setKeepStyles(keepStyles);
    // A result of false doesn't mean that nothing was written: the copy is compared with its
    // golden file below in that case too.
    QCOMPARE(::restyle(generator, input, output, playResolution), result);
    // Comes before the golden comparison because that one expects an empty log. In the other order
    // the entry for a script without styles would count as a failure there.
    if (!result)
        checkLog(331, QStringLiteral("generateScriptForASSorSSA"));
    compareWithGolden(output, input + QLatin1String(".expected"));
}

void TestAssStyle::restyleEncodings_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("byteOrderMark");
    QTest::addColumn<bool>("textMark");
    QTest::newRow("UTF-8 without mark") << QByteArray("UTF-8") << QByteArray() << false;
    QTest::newRow("UTF-8 with mark") << QByteArray("UTF-8") << QByteArray("\xef\xbb\xbf") << false;
    QTest::newRow("UTF-16LE with mark")
        << QByteArray("UTF-16LE") << QByteArray("\xff\xfe") << false;
    QTest::newRow("UTF-16BE with mark")
        << QByteArray("UTF-16BE") << QByteArray("\xfe\xff") << false;
    // The length is given because a C string ends at its first zero byte: without it only ff fe
    // would remain, which is the UTF-16LE mark. For the same reason a reader has to look at four
    // bytes before it settles on UTF-16LE.
    QTest::newRow("UTF-32LE with mark")
        << QByteArray("UTF-32LE") << QByteArray("\xff\xfe\0\0", 4) << false;
    QTest::newRow("UTF-32BE with mark")
        << QByteArray("UTF-32BE") << QByteArray("\0\0\xfe\xff", 4) << false;
    // A U+FEFF that begins the text would become a mark at the start of the copy.
    QTest::newRow("UTF-8 mark, then U+FEFF")
        << QByteArray("UTF-8") << QByteArray("\xef\xbb\xbf") << true;
    QTest::newRow("UTF-16LE mark, then U+FEFF")
        << QByteArray("UTF-16LE") << QByteArray("\xff\xfe") << true;
    QTest::newRow("UTF-32LE mark, then U+FEFF")
        << QByteArray("UTF-32LE") << QByteArray("\xff\xfe\0\0", 4) << true;
}

void TestAssStyle::restyleEncodings()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, byteOrderMark);
    QFETCH(bool, textMark);

    const QString golden = kData + QLatin1String("/restyle/non-ascii.ass");
    QString text = QString::fromUtf8(readFile(golden));
    // Added to the text before encoding, so it stands in the file after the row's mark as a
    // character of its own.
    if (textMark)
        text.prepend(QChar(0xfeff));
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("in.ass"));
    // The row's mark, not an encoder's own.
    QVERIFY(writeFile(source, byteOrderMark + encoded(text, encoding)));
    const QString output = dir.filePath(QStringLiteral("out.ass"));
    VyrmASSGenerator generator;
    QVERIFY(::restyle(generator, source, output, QSize(1280, 720)));
    // All rows share one golden file: whatever the source encoding, the copy is the same UTF-8
    // text, and neither the mark nor a leading U+FEFF is left in it.
    compareWithGolden(output, golden + QLatin1String(".expected"));
}

void TestAssStyle::restyleLineEnds_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<int>("padding");
    for (const char *codec : {"UTF-8", "UTF-16LE"}) {
        const QByteArray c(codec);
        QTest::newRow(QByteArray(c + " CR").constData()) << c << QByteArray("\r") << 0;
        QTest::newRow(QByteArray(c + " CR LF").constData()) << c << QByteArray("\r\n") << 0;
        // "; " and 65533 letters make 65535 bytes in UTF-8, so the CR is byte 65536 and the LF
        // opens the next block of 64 KiB. The two must still count as one line end, not as a line
        // end and an empty line.
        QTest::newRow(QByteArray(c + " CR LF across a read block").constData())
            << c << QByteArray("\r\n") << 65533;
        // With CR alone, the reader reaches the end of its block without knowing whether an LF
        // follows. It has to look at the next block and then must not lose the character it finds
        // there.
        QTest::newRow(QByteArray(c + " CR across a read block").constData())
            << c << QByteArray("\r") << 65533;
    }
}

// A script saved with carriage returns alone is read line by line, as one
// with CR LF or LF: renderers end lines at any of them.
void TestAssStyle::restyleLineEnds()
{
    QFETCH(QByteArray, codec);
    QFETCH(QByteArray, lineEnd);
    QFETCH(int, padding);
    const QString golden = kData + QLatin1String("/restyle/non-ascii.ass");
    QString text = QString::fromUtf8(readFile(golden));
    // A first comment line of 65535 characters puts its line end last in a
    // read block of 64 KiB.
    if (padding)
        text.prepend(QLatin1String("; ") + QString(padding, QLatin1Char('x')) + QLatin1Char('\n'));
    // Done after the padding line is added, so that its line end is converted as well. The golden
    // source has to use LF alone, since an existing CR LF would turn into CR CR LF.
    text.replace(QLatin1Char('\n'), QString::fromLatin1(lineEnd));
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("in.ass"));
    // UTF-16LE is known by its mark, so the file needs one. The UTF-8 rows go without.
    const QByteArray mark = codec == "UTF-8" ? QByteArray() : QByteArray("\xff\xfe");
    QVERIFY(writeFile(source, mark + encoded(text, codec)));
    const QString output = dir.filePath(QStringLiteral("out.ass"));
    VyrmASSGenerator generator;
    QVERIFY(::restyle(generator, source, output, QSize(1280, 720)));
    QByteArray written = readFile(output);
    if (padding) {
        QVERIFY(written.startsWith("; xxx"));
        // Cuts off the padding line and its CR LF, so that the rest can be compared with the
        // golden file made for the script without padding. Of the padding line itself only the
        // beginning is checked.
        written.remove(0, written.indexOf("\r\n") + 2);
    }
    // Saved again because compareWithGolden reads both sides from files.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("written.ass")), written));
    compareWithGolden(dir.filePath(QStringLiteral("written.ass")),
                      golden + QLatin1String(".expected"));
}

// One line far longer than a read block is searched for its end once, not
// once per block read.
void TestAssStyle::longLineTakesLinearTime()
{
    QTemporaryDir dir;
    const QByteArray header = "[Script Info]\nPlayResX: 640\n[V4+ Styles]\n";
    // 134217728 bytes, or 2048 blocks of 64 KiB. Searching the line from its start for each new
    // block would go over about a thousand times its length in total.
    const int size = 128 << 20;
    // The same bytes as short lines and as one line: their times are alike
    // (searching a line again for every block read took 6.5 s here, against
    // 0.1 s for the short lines).
    const auto restyleTime = [&](const QByteArray &body, qint64 *outputSize) {
        const QString source = dir.filePath(QStringLiteral("in.ass"));
        const QString output = dir.filePath(QStringLiteral("out.ass"));
        // The source is written before the clock starts, so only the generator's own work is
        // measured. A failure gives -1 and leaves the output size as it was, which the check after
        // both runs catches.
        if (!writeFile(source, header + body))
            return qint64(-1);
        // Processor time (one line took 5.7 s of wall time in a package
        // build's parallel tests, against 0.25 s for the short lines).
        const qint64 start = processorMs();
        VyrmASSGenerator generator;
        if (!::restyle(generator, source, output, QSize(1280, 720)))
            return qint64(-1);
        const qint64 took = processorMs() - start;
        *outputSize = QFileInfo(output).size();
        return took;
    };
    QByteArray lines = QByteArray(1023, 'x') + '\n';
    // Each short line is 1024 bytes with its line feed, so 131072 of them make up exactly the size
    // of the long line's text.
    lines = lines.repeated(size / lines.size());
    qint64 linesOut = 0;
    const qint64 shortLines = restyleTime(lines, &linesOut);
    // Frees the 128 MiB before the next text of that size is built.
    lines.clear();
    const QByteArray line = "Dialogue: " + QByteArray(size, 'x') + "\n";
    qint64 lineOut = 0;
    const qint64 oneLine = restyleTime(line, &lineOut);
    QVERIFY(shortLines >= 0 && oneLine >= 0);
    // The copy's header and the carriage return added to the long line take up the 45 extra bytes.
    // An exact size shows that the line was neither cut nor broken up, since more line ends would
    // add bytes.
    QCOMPARE(lineOut, qint64(line.size() + 45));
    // For short lines that take 100 ms the limit is 4500 ms, which a repeated search of 6.5 s
    // exceeds. The fixed 4 s keep small times from failing the test through mere scatter.
    QVERIFY2(oneLine < 5 * shortLines + 4000,
             qPrintable(
                 QStringLiteral("one line %1 ms, short lines %2 ms").arg(oneLine).arg(shortLines)));
}

void TestAssStyle::restyleRefusesSource_data()
{
    // For the first five rows this is the output path, another way to reach a.ass. In the last
    // four it is only a keyword by which the test sets up a different source.
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<int>("logLine");
    const auto row = [](const char *name, const char *spelling, int logLine) {
        QTest::newRow(name) << QString::fromUtf8(spelling) << logLine;
    };
    row("same path in another letter case", "A.ASS", 327);
    row("dot in the path", "./a.ass", 327);
    row("symbolic link to the source", "link.ass", 327);
    row("hard link to the source", "hard.ass", 327);
    row("through a linked folder", "linked-dir/a.ass", 327);
    // A missing source is reported at the same place as a source that is also the output, whereas
    // a folder, pipe or device is reported where a file fails to open or write.
    row("source missing", "missing", 327);
    row("source is a folder", "folder", 322);
    row("source is a pipe", "pipe", 322);
    row("source is a device", "device", 322);
}

void TestAssStyle::restyleRefusesSource()
{
    QFETCH(QString, spelling);
    QFETCH(int, logLine);

    QTemporaryDir dir;
    const QDir d(dir.path());
    const QByteArray script = readFile(kData + QLatin1String("/restyle/rescale-1920-to-1280.ass"));
    QString source = d.filePath(QStringLiteral("a.ass"));
    // Only the rows that name a.ass in another way keep this path. The branches below replace both
    // paths for the others.
    QString output = d.filePath(spelling);
    QVERIFY(writeFile(source, script));
    // The links and the linked folder must exist before the call, so that the output path really
    // leads to the source.
    QVERIFY(makeOtherSpellings(d, source));
    if (spelling == QLatin1String("missing")) {
        source = d.filePath(QStringLiteral("missing.ass"));
        output = d.filePath(QStringLiteral("out.ass"));
    } else if (spelling == QLatin1String("folder")) {
        source = d.filePath(QStringLiteral("folder.ass"));
        QVERIFY(d.mkdir(QStringLiteral("folder.ass")));
        output = d.filePath(QStringLiteral("out.ass"));
    } else if (spelling == QLatin1String("pipe")) {
        source = d.filePath(QStringLiteral("pipe.ass"));
        // Opening a pipe for reading waits until someone writes to it, and here nobody does. The
        // generator has to notice the file type before it opens the source, or the test would
        // hang.
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
        output = d.filePath(QStringLiteral("out.ass"));
    } else if (spelling == QLatin1String("device")) {
        source = d.filePath(QStringLiteral("zero.ass"));
        // /dev/zero never reaches an end, so a copy of it would never finish. The link gives the
        // device a name ending in .ass, which sends it to the restyling code.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), source));
        output = d.filePath(QStringLiteral("out.ass"));
    }

    VyrmASSGenerator generator;
    QVERIFY(!::restyle(generator, source, output, QSize(1280, 720)));
    // The central check: opening the output for writing while it is the source would have emptied
    // the script before it was read.
    QCOMPARE(readFile(d.filePath(QStringLiteral("a.ass"))), script);
    QVERIFY(!QFileInfo::exists(d.filePath(QStringLiteral("out.ass"))));
    checkLog(logLine, QStringLiteral("generateScriptForASSorSSA"));
}

void TestAssStyle::writeFailures_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("logLine");
    QTest::addColumn<QString>("function");

    const auto row = [](const char *name, const char *source, const char *output, int logLine) {
        // The function is derived from the line number: 322 belongs to the restyling function and
        // the other numbers to the style file function. When 322 changes in the rows, it has to
        // change here too.
        QTest::newRow(name) << QString::fromUtf8(source) << QString::fromUtf8(output) << logLine
                            << QString::fromUtf8(logLine == 322 ? "generateScriptForASSorSSA"
                                                                : "generateScriptForSRTorSUB");
    };
    row("style file in a missing folder", "gone/b.srt", "gone/b.srt.style", 115);
    row("style file on a full disk", "b.srt", "b.srt.style", 115);
    // The name passes the check on names, but the output is a link to the source itself. Writing
    // through it would destroy the subtitles, so it is refused at the same place as a wrong name.
    row("style file on the source's link", "b.srt", "b.srt.style", 120);
    row("copy in a missing folder", "a.ass", "gone/a.ass", 322);
    row("copy on a full disk", "a.ass", "out.ass", 322);
}

void TestAssStyle::writeFailures()
{
    QFETCH(QString, source);
    QFETCH(QString, output);
    QFETCH(int, logLine);
    QFETCH(QString, function);

    QTemporaryDir dir;
    const QDir d(dir.path());
    const QByteArray script = readFile(kData + QLatin1String("/restyle/rescale-1920-to-1280.ass"));
    QVERIFY(writeFile(d.filePath(QStringLiteral("a.ass")), script));
    QVERIFY(writeFile(d.filePath(QStringLiteral("b.srt")), "1\n"));
    // The setup depends on words in the row name, so renaming a row can silently remove its
    // special case. Every write to /dev/full fails as on a full disk, even though opening it
    // succeeds.
    if (QByteArray(QTest::currentDataTag()).contains("full disk"))
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), d.filePath(output)));
    if (QByteArray(QTest::currentDataTag()).contains("source's link"))
        QVERIFY(QFile::link(d.filePath(source), d.filePath(output)));

    VyrmASSGenerator generator;
    // One helper serves both kinds of row, because generateScript chooses between style file and
    // restyled copy by the source's ending.
    QVERIFY(!::restyle(generator, d.filePath(source), d.filePath(output), QSize(1280, 720)));
    QCOMPARE(readFile(d.filePath(QStringLiteral("b.srt"))), QByteArray("1\n"));
    checkLog(logLine, function);
}

void TestAssStyle::hostileInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("result");

    QByteArray bytes;
    // Each run of 256 bytes has one LF and one CR, not side by side, so the 4096 runs hold 8192
    // line ends. The text after the last one makes 8193 lines.
    for (int i = 0; i < 4096 * 256; ++i)
        bytes += char(i % 256);
    QTest::newRow("every byte value, 1 MiB") << bytes << false;
    QTest::newRow("zero bytes, 1 MiB") << QByteArray(1 << 20, '\0') << false;
    // The broken sequences stand on other lines than the section header. That header must still be
    // recognised, which is why this row expects success.
    QTest::newRow("invalid UTF-8")
        << QByteArray("\xc3(\xff\xfe\n[V4+ Styles]\n\xe2\x82(\xe2") << true;
    // The length of 7 is the mark, two complete characters and one byte over. Without it the array
    // would end at the first zero byte.
    QTest::newRow("UTF-16 mark with an odd byte") << QByteArray("\xff\xfe[\0V\0x", 7) << false;
    QTest::newRow("only line ends") << QByteArray(1 << 20, '\n') << false;
    QTest::newRow("carriage returns") << QByteArray("a\rb\r\r\nc\r") << false;
    // Found by fuzzing: a UTF-32LE mark, then bytes that are no UTF-32.
    QTest::newRow("UTF-32LE mark before a UTF-16 mark")
        << QByteArray("\xff\xfe\x00\x00\xff\xfe\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c"
                      "\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c"
                      "\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\x9c\xfb\xfb\xfb\xfb"
                      "\xfb\xfb\xfb\xfb\xfb\x44\x10\x10\x44\xbf\x72\x36\xf8\xf8\xfb\xfb\xfb\xfb\xfb"
                      "\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb"
                      "\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xfb\xbf\x72",
                      113)
        << false;
    const QByteArray header =
        "[Script Info]\nPlayResX: 1920\n[V4+ Styles]\nFormat: Name, Fontsize\n";
    QTest::newRow("8 MiB dialogue line")
        << header + "Style: A,30\n\n[Events]\nDialogue: " + QByteArray(8 << 20, 'x') + "\n"
        << true;
    // Adds 8388608 commas after the size, and so as many further fields that the Format line
    // doesn't name.
    QTest::newRow("8 MiB style line") << header + "Style: A,30," + QByteArray(8 << 20, ',') + "\n"
                                      << true;
    QTest::newRow("8 MiB format line")
        << "PlayResX: 1920\n[V4+ Styles]\nFormat: " + QByteArray(8 << 20, ' ') + "\nStyle: A\n"
        << true;
    // Both numbers are beyond the range of a signed 64-bit integer, so they can't be converted.
    // The copy must still succeed.
    QTest::newRow("huge numbers")
        << header + "PlayResX: -99999999999999999999999\nStyle: A,9999999999999999999\n"
        << true;
    QByteArray many = header;
    const QByteArray dialogue = "Dialogue: 0,0:00:01.00,0:00:02.00,A,,0,0,0,,Hello there\n";
    while (many.size() < (48 << 20))
        many += dialogue;
    QTest::newRow("48 MiB of dialogue") << many << true;
}

void TestAssStyle::hostileInput()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, result);

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("in.ass"));
    const QString output = dir.filePath(QStringLiteral("out.ass"));
    QVERIFY(writeFile(source, input));
    VyrmASSGenerator generator;
    QCOMPARE(::restyle(generator, source, output, QSize(1280, 720)), result);
    const QByteArray written = readFile(output);
    // Holds for broken input too: no line may be lost or added. The count runs over raw bytes,
    // which works for the UTF-16 and UTF-32 rows because they contain no byte 0a or 0d. A new row
    // in those encodings with line ends would need its own count.
    QCOMPARE(crlfLines(written), inputLines(input));
    // The copy is UTF-8 without a mark, whichever mark the input began with.
    QVERIFY(!written.startsWith("\xef\xbb\xbf"));
    checkLog(result ? 0 : 331, QStringLiteral("generateScriptForASSorSSA"));
}

// The column counts from 0. In the last row the style has fields 0 to 398 while Fontsize is column
// 399, so there is no size to rescale.
void TestAssStyle::styleLinesWithManyFields_data()
{
    QTest::addColumn<int>("formatFields");
    QTest::addColumn<int>("styleFields");
    QTest::addColumn<int>("column");
    QTest::newRow("Fontsize last of 300000") << 300000 << 300000 << 299999;
    QTest::newRow("Fontsize third, 500 style fields") << 3 << 500 << 2;
    QTest::newRow("style one field short") << 400 << 399 << 399;
}

void TestAssStyle::styleLinesWithManyFields()
{
    QFETCH(int, formatFields);
    QFETCH(int, styleFields);
    QFETCH(int, column);

    QStringList format;
    // Only the chosen column is called Fontsize. The other names carry their index, as the other
    // style values do, so a change to the wrong field shows up in the comparison.
    for (int i = 0; i < formatFields; ++i)
        format << (i == column ? QStringLiteral(" Fontsize") : QStringLiteral(" F%1").arg(i));
    QStringList style;
    for (int i = 0; i < styleFields; ++i)
        style << (i == column ? QStringLiteral("30") : QString::number(i));
    const QString formatLine = QLatin1String("Format:") + format.join(QLatin1Char(','));
    const QString styleLine = QLatin1String("Style:") + style.join(QLatin1Char(','));

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("in.ass"));
    const QString output = dir.filePath(QStringLiteral("out.ass"));
    QVERIFY(writeFile(source, "PlayResX: 1920\n[V4+ Styles]\n" + formatLine.toUtf8() + '\n' +
                                  styleLine.toUtf8() + '\n'));
    VyrmASSGenerator generator;
    QVERIFY(::restyle(generator, source, output, QSize(1280, 720)));
    const QList<QByteArray> lines = readFile(output).split('\n');
    // Four lines and the empty piece after the last line feed. Splitting at LF leaves the CR on
    // each line, which the comparisons below add to their expected text.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(2), formatLine.toUtf8() + '\r');
    // Without a size field the line is copied exactly, without even a space after "Style:".
    if (styleFields <= column) {
        QCOMPARE(lines.at(3), styleLine.toUtf8() + '\r');
        return;
    }
    // 30 * 1280 / 1920 = 20. A line that is rescaled is written anew, with a space after "Style:",
    // while its other fields stay as they were.
    style[column] = QStringLiteral("20");
    QCOMPARE(lines.at(3), "Style: " + style.join(QLatin1Char(',')).toUtf8() + '\r');
}

void TestAssStyle::libassReadsStyleFile()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("clip.srt"));
    const QString output = source + QLatin1String(".style");
    VyrmASSGenerator generator;
    QVERIFY(generator.generateScript(
        source, output, QSize(1280, 720),
        requestFont(QStringLiteral("微软雅黑, Arial"), 12, 75, true, false, false),
        QColor(0x11, 0x22, 0x33), 0xc0, 24));

    // Declared before the track, so that the track is freed while the library still exists.
    AssLibrary ass;
    const AssTrack track = readTrack(ass, output);
    QVERIFY(track);
    QCOMPARE(track->PlayResX, 1280);
    QCOMPARE(track->PlayResY, 720);
    const ASS_Style *style = findStyle(ass, track.get(), "Default");
    QVERIFY(style);
    // Only the first family of the list is left, and its name has survived as UTF-8.
    QCOMPARE(QString::fromUtf8(style->FontName), QStringLiteral("微软雅黑"));
    QCOMPARE(style->FontSize, 24.0);
    // libass holds colours as RRGGBBAA with AA counting transparency.
    QCOMPARE(style->PrimaryColour, 0x1122333fu);
    QCOMPARE(style->MarginV, 24);
    QVERIFY(style->Bold);
    QVERIFY(style->Italic);
}

void TestAssStyle::libassReadsRestyledScript()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.ass"));
    AssLibrary ass;
    VyrmASSGenerator generator;

    // setKeepStyles hasn't been called, so this also shows that keeping the script's styles is the
    // default.
    QVERIFY(::restyle(generator, kData + QLatin1String("/restyle/rescale-1920-to-1280.ass"), output,
                      QSize(1280, 720)));
    AssTrack track = readTrack(ass, output);
    QVERIFY(track);
    QCOMPARE(track->PlayResX, 1280);
    QCOMPARE(track->PlayResY, 720);
    const ASS_Style *normal = findStyle(ass, track.get(), "Default");
    QVERIFY(normal);
    QCOMPARE(QByteArray(normal->FontName), QByteArray("Arial"));
    // The script's size of 20 becomes 20 * 1280 / 1920 = 13.33, which is written as the whole
    // number 13.
    QCOMPARE(normal->FontSize, 13.0);
    QCOMPARE(normal->PrimaryColour, 0xffffff00u);
    QCOMPARE(normal->MarginV, 10);
    QCOMPARE(findStyle(ass, track.get(), "Title")->FontSize, 26.0);
    QCOMPARE(findStyle(ass, track.get(), "Huge")->FontSize, 132.0);

    // Dialogue that names header keys keeps its text.
    QVERIFY(::restyle(generator, kData + QLatin1String("/restyle/header-keys-in-dialogue.ass"),
                      output, QSize(1280, 720)));
    // The assignment frees the previous track, so the style pointers taken from it must not be
    // used from here on.
    track = readTrack(ass, output);
    QVERIFY(track);
    QCOMPARE(findStyle(ass, track.get(), "Default")->FontSize, 20.0);
    QCOMPARE(track->n_events, 3);
    QCOMPARE(QByteArray(track->events[0].Text),
             QByteArray("Set PlayResX and PlayResY in [Script Info]"));
    QCOMPARE(QByteArray(track->events[1].Text), QByteArray("ScriptType: v4.00+ means ASS"));
    QCOMPARE(QByteArray(track->events[2].Text), QByteArray("Styles] closes the header"));

    // Styles replaced by the request's Default style.
    generator.setKeepStyles(false);
    QVERIFY(::restyle(generator, kData + QLatin1String("/restyle/replace-styles-v4plus.ass"),
                      output, QSize(1280, 720)));
    track = readTrack(ass, output);
    QVERIFY(track);
    QVERIFY(track->n_styles >= 1);
    const ASS_Style *replaced = findStyle(ass, track.get(), "Default");
    QVERIFY(replaced);
    // The point size is used as it is when styles are replaced in a script, whereas a style file
    // gets twice the value, 24 for the same 12 points.
    QCOMPARE(replaced->FontSize, 12.0);
    QCOMPARE(replaced->PrimaryColour, 0xffff003fu);
    QCOMPARE(replaced->MarginV, 25);
}

// One side that is zero or negative is enough to make the whole size count as not given, even if
// the other side is usable.
void TestAssStyle::noPlayResolution_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("default") << QSize();
    QTest::newRow("0x0") << QSize(0, 0);
    QTest::newRow("no width") << QSize(-1, 720);
    QTest::newRow("no height") << QSize(1280, 0);
}

// A request without a play resolution (QSize()'s -1 x -1 is the default):
// the copy keeps the script's own, which libass reads, and its font sizes;
// a style file names none, rather than -1, which a renderer reads as 384x288.
void TestAssStyle::noPlayResolution()
{
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const QString source = kData + QLatin1String("/restyle/rescale-1920-to-1280.ass");
    const QString copy = dir.filePath(QStringLiteral("out.ass"));
    VyrmASSGenerator generator;
    QVERIFY(::restyle(generator, source, copy, size));
    const QByteArray written = readFile(copy);
    // The line ends around the text make sure that these are complete lines, one right after the
    // other. The size of 20 below would be 13 if the script had been rescaled to a width of 1280.
    QVERIFY2(written.contains("\r\nPlayResX: 1920\r\nPlayResY: 1080\r\n"), written.constData());
    QVERIFY2(written.contains("\r\nStyle: Default,Arial,20,"), written.constData());
    AssLibrary ass;
    const AssTrack track = readTrack(ass, copy);
    QVERIFY(track);
    QCOMPARE(track->PlayResX, 1920);
    QCOMPARE(track->PlayResY, 1080);

    const QString srt = dir.filePath(QStringLiteral("a.srt"));
    // The same sizes for a style file, which has no script to take a resolution from. The point
    // size is still doubled, so that doesn't depend on the resolution.
    QVERIFY(generator.generateScript(srt, srt + QLatin1String(".style"), size,
                                     QFont(QStringLiteral("Arial"), 12), Qt::white, 255, 0));
    const QByteArray style = readFile(srt + QLatin1String(".style"));
    QVERIFY2(!style.contains("PlayRes"), style.constData());
    QVERIFY2(style.contains("\nStyle: Default,Arial,24,"), style.constData());
}

// Exit code 0 is success, 1 a request that the generator refused and 2 a command line that was
// refused. An empty style line together with code 0 means that no file may have been written.
void TestAssStyle::command_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("styleLine");

    const QString out = QStringLiteral("-o");
    // 14 points give 28, weight 58 gives -1 for bold, #102030 is turned round to 302010, and
    // opacity 0 becomes transparency ff.
    QTest::newRow("every option")
        << QStringList{QStringLiteral("b.srt"),
                       out,
                       QStringLiteral("b.srt.style"),
                       QStringLiteral("--size"),
                       QStringLiteral("1280x720"),
                       QStringLiteral("--font"),
                       QStringLiteral("Arial, Helvetica"),
                       QStringLiteral("--point-size"),
                       QStringLiteral("14"),
                       QStringLiteral("--weight"),
                       QStringLiteral("58"),
                       QStringLiteral("--italic"),
                       QStringLiteral("--underline"),
                       QStringLiteral("--strikeout"),
                       QStringLiteral("--color"),
                       QStringLiteral("#102030"),
                       QStringLiteral("--alpha"),
                       QStringLiteral("0"),
                       QStringLiteral("--margin-v"),
                       QStringLiteral("33")}
        << 0
        << QByteArray("Style: Default,Arial,28,&Hff302010,&HFF000000,&HFF000000,&HFF000000,-1,-1,"
                      "-1,-1,100,100,0,0,1,2,2,2,10,10,33,1");
    QTest::newRow("defaults")
        << QStringList{QStringLiteral("b.srt"), out, QStringLiteral("b.srt.style")} << 0
        << QByteArray("Style: Default,Arial,24,&H00ffffff,&HFF000000,&HFF000000,&HFF000000,0,0,"
                      "0,0,100,100,0,0,1,2,2,2,10,10,0,1");
    QTest::newRow("bold")
        << QStringList{QStringLiteral("b.srt"), out, QStringLiteral("b.srt.style"),
                       QStringLiteral("--bold")}
        << 0
        << QByteArray("Style: Default,Arial,24,&H00ffffff,&HFF000000,&HFF000000,&HFF000000,-1,0,"
                      "0,0,100,100,0,0,1,2,2,2,10,10,0,1");
    QTest::newRow("refused name") << QStringList{QStringLiteral("b.srt"), out,
                                                 QStringLiteral("b.style")}
                                  << 1 << QByteArray();
    QTest::newRow("weight and bold")
        << QStringList{QStringLiteral("b.srt"),       out,
                       QStringLiteral("b.srt.style"), QStringLiteral("--weight"),
                       QStringLiteral("50"),          QStringLiteral("--bold")}
        << 2 << QByteArray();
    // The command line is stricter than the generator, which accepts an opacity of 300 and treats
    // it as opaque.
    QTest::newRow("alpha out of range")
        << QStringList{QStringLiteral("b.srt"), out, QStringLiteral("b.srt.style"),
                       QStringLiteral("--alpha"), QStringLiteral("256")}
        << 2 << QByteArray();
    QTest::newRow("colour by name")
        << QStringList{QStringLiteral("b.srt"), out, QStringLiteral("b.srt.style"),
                       QStringLiteral("--color"), QStringLiteral("red")}
        << 2 << QByteArray();
    QTest::newRow("missing output") << QStringList{QStringLiteral("b.srt")} << 2 << QByteArray();
    QTest::newRow("other ending: nothing to do")
        << QStringList{QStringLiteral("b.txt"), out, QStringLiteral("b.txt.style")} << 0
        << QByteArray();
}

void TestAssStyle::command()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, styleLine);

    QTemporaryDir dir;
    // The program runs inside the temporary folder, so the relative names in the rows lead there.
    const ProgramRun run =
        runProgram(vyrmavsPath(), QStringList{QStringLiteral("style")} + args, dir.path());
    QCOMPARE(run.exitCode, exitCode);
    // A success prints nothing to the error output, not even for an ending with nothing to do. A
    // failure prints exactly one line.
    QCOMPARE(run.err.count('\n'), exitCode == 0 ? 0 : 1);
    if (exitCode != 0)
        return;
    if (styleLine.isEmpty()) {
        // The output name is the third argument, so rows that expect success have to begin with
        // source, -o and output in this order.
        QVERIFY(!QFileInfo::exists(dir.filePath(args.at(2))));
        return;
    }
    const QList<QByteArray> lines = readFile(dir.filePath(args.at(2))).split('\n');
    // Without --size there is no play resolution to write: no PlayRes lines.
    const bool sized = args.contains(QStringLiteral("--size"));
    // The two PlayRes lines come before the style, so without them the file has 9 pieces in place
    // of 11 and the style line moves from index 9 to 7.
    QCOMPARE(lines.size(), sized ? 11 : 9);
    QCOMPARE(lines.at(sized ? 9 : 7), styleLine);
    QCOMPARE(std::count_if(lines.begin(), lines.end(),
                           [](const QByteArray &line) { return line.startsWith("PlayRes"); }),
             sized ? 2 : 0);
}

void TestAssStyle::commandRestyles()
{
    QTemporaryDir dir;
    const QString golden = kData + QLatin1String("/restyle/rescale-1920-to-1280.ass");
    QVERIFY(QFile::copy(golden, dir.filePath(QStringLiteral("a.ass"))));
    const ProgramRun run = runProgram(vyrmavsPath(),
                                      {QStringLiteral("style"), QStringLiteral("a.ass"),
                                       QStringLiteral("-o"), QStringLiteral("out.ass"),
                                       QStringLiteral("--size"), QStringLiteral("1280x720")},
                                      dir.path());
    QCOMPARE(run.exitCode, 0);
    // The same golden file as in restyle(), so the command has to keep the script's styles and
    // produce the same bytes as the direct call.
    COMPARE_LINES(readFile(dir.filePath(QStringLiteral("out.ass"))),
                  readFile(golden + QLatin1String(".expected")));
}

// The moc file has to be included below because a class with Q_OBJECT is declared in this source
// file and not in a header. Without it the class's meta-object code would be missing at link time.
VYRM_TEST_MAIN(QCoreApplication, TestAssStyle)

#include "tst_assstyle.moc"
