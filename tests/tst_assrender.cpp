// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Renders each script of the corpus with libass at a target frame size, the
// original (mapped to the frame by libass, on its source video) and the
// resampled copy (on the output video), and compares the covered pixels.
#include "vyrmassgenerator.h"
#include "vyrmassresampler.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <ass/ass.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

namespace {
const QString kCorpus = QStringLiteral(VYRM_TEST_DATA "/assresample/render");

// The fonts of fonts-dejavu-core and nothing else, unhinted, so that every
// machine renders the same glyphs.
class Fonts
{
public:
    // Links the font files into a private folder and writes a fontconfig file that names that
    // folder as its single font directory. The Renderer is then built from config(), so fonts
    // installed elsewhere on the machine cannot stand in for a missing glyph.
    Fonts()
    {
        const QDir fonts(dir.filePath(QStringLiteral("fonts")));
        fonts.mkpath(QStringLiteral("."));
        for (const char *name :
             {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf",
              "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"}) {
            const QString file =
                QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QLatin1String(name);
            // A file that is absent is passed over without an error here. initTestCase() is what
            // insists on DejaVuSans.ttf.
            if (QFileInfo::exists(file))
                QFile::link(file, fonts.filePath(QLatin1String(name)));
        }
        configFile = dir.filePath(QStringLiteral("fonts.conf"));
        QFile conf(configFile);
        // %1 becomes the folder of links and %2 a cache beside it, so the run neither reads nor
        // fills the user's font cache. Both are filled in by one arg() call, so a percent sign in
        // the first path cannot be taken for the second placeholder.
        if (conf.open(QIODevice::WriteOnly))
            conf.write(QStringLiteral(
                           "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                           "<fontconfig>\n<dir>%1</dir>\n<cachedir>%2</cachedir>\n"
                           "<match target=\"font\"><edit name=\"hinting\" mode=\"assign\">"
                           "<bool>false</bool></edit></match>\n</fontconfig>\n")
                           .arg(fonts.path(), dir.filePath(QStringLiteral("cache")))
                           .toUtf8());
    }
    QString config() const { return configFile; }

private:
    // Removes the folder when the object goes, and with it the links and the configuration file. A
    // Renderer made from config() must therefore not outlive its Fonts.
    QTemporaryDir dir;
    QString configFile;
};

// Composited alpha of every image of a frame, 0..1 per pixel.
using Coverage = std::vector<float>;

// Owns one libass library and one renderer, which the test reuses for jobs of different sizes;
// render() sets the whole geometry on each call, so nothing carries over from the job before.
// Tracks returned by read() point to the library and have to be freed before the Renderer.
class Renderer
{
public:
    explicit Renderer(const QString &fontConfig) : library(ass_library_init())
    {
        ass_set_message_cb(
            library, [](int, const char *, va_list, void *) {}, nullptr);
        renderer = ass_renderer_init(library);
        ass_set_hinting(renderer, ASS_HINTING_NONE);
        // No default font file is given, DejaVu Sans is the family to fall back on, and the last
        // argument has fontconfig set up at once.
        ass_set_fonts(renderer, nullptr, "DejaVu Sans", ASS_FONTPROVIDER_FONTCONFIG,
                      QFile::encodeName(fontConfig).constData(), 1);
    }
    ~Renderer()
    {
        // The renderer was made from the library, so it has to go first.
        ass_renderer_done(renderer);
        ass_library_done(library);
    }

    // The caller owns the track and frees it with ass_free_track; it is null when the file cannot
    // be read. The name is a non-const array because libass takes a plain char pointer.
    ASS_Track *read(const QString &path) const
    {
        QByteArray name = QFile::encodeName(path);
        return ass_read_file(library, name.data(), nullptr);
    }

    // The script on a video of storage's size, whose picture fills the
    // picture area of a frame of frame's size.
    Coverage render(ASS_Track *track, long long ms, QSize frame, QSize storage, QRect picture)
    {
        ass_set_frame_size(renderer, frame.width(), frame.height());
        ass_set_storage_size(renderer, storage.width(), storage.height());
        // Margins are the pixels between the frame's edge and the picture. QRect::bottom() and
        // right() name the last row and column inside, hence the -1: for a picture of 960x540 at y
        // 90 in a 960x720 frame, bottom() is 629 and the lower margin is 720 - 629 - 1 = 90, the
        // same as the upper.
        ass_set_margins(renderer, picture.top(), frame.height() - picture.bottom() - 1,
                        picture.left(), frame.width() - picture.right() - 1);
        // Keeps lines without a position inside the picture instead of letting them move into the
        // bars.
        ass_set_use_margins(renderer, 0);
        Coverage alpha(size_t(frame.width()) * size_t(frame.height()), 0.f);
        // The list belongs to the renderer, which may free it on the next call, so the pixels are
        // composited into a buffer of our own here. compare() renders twice before it looks at
        // either result. A null list leaves the frame fully transparent.
        for (ASS_Image *image = ass_render_frame(renderer, track, ms, nullptr); image;
             image = image->next) {
            // The low byte of a libass colour is transparency, not opacity: 0 is opaque, and 0x40
            // gives 191 / 255, about 0.75.
            const float opacity = float(255 - (image->color & 0xff)) / 255.f;
            for (int y = 0; y < image->h; ++y) {
                const int fy = image->dst_y + y;
                // Parts of an image may lie outside the frame; they are dropped before the index
                // below is formed.
                if (fy < 0 || fy >= frame.height())
                    continue;
                for (int x = 0; x < image->w; ++x) {
                    const int fx = image->dst_x + x;
                    if (fx < 0 || fx >= frame.width())
                        continue;
                    // Rows are stride bytes apart, which can be more than the image's width.
                    const float a = image->bitmap[y * image->stride + x] / 255.f * opacity;
                    float &d = alpha[size_t(fy) * size_t(frame.width()) + size_t(fx)];
                    // Places the image over what is already there: half opacity over half opacity
                    // gives 0.5 + 0.5 * 0.5 = 0.75, so stacked layers approach 1 and do not pass
                    // it.
                    d = a + d * (1.f - a);
                }
            }
        }
        return alpha;
    }

private:
    ASS_Library *library;
    ASS_Renderer *renderer = nullptr;
};

using Track = std::unique_ptr<ASS_Track, decltype(&ass_free_track)>;

// Up to eight times spread over the events: a quarter, half and three
// quarters into each.
std::vector<long long> sampleTimes(const ASS_Track *track)
{
    // A set sorts the times and drops duplicates, so events shown together are not rendered
    // several times over.
    std::set<long long> times;
    for (int i = 0; i < track->n_events; ++i) {
        const ASS_Event &e = track->events[i];
        // An event from 1000 ms lasting 2000 ms gives 1500, 2000 and 2500. Staying clear of both
        // ends catches moves and fades under way.
        for (int k = 1; k <= 3; ++k)
            times.insert(e.Start + e.Duration * k / 4);
    }
    std::vector<long long> all(times.begin(), times.end());
    // A script without events gives an empty list, for which compare() reports an IoU of 1 with
    // nothing covered.
    if (all.size() <= 8)
        return all;
    std::vector<long long> picked;
    // Spreads eight indices from the first time to the last. With 22 times the step is 21 / 7 = 3,
    // giving 0, 3, 6 up to 21; with 9 times the indices are 0 to 6 and then 8.
    for (size_t i = 0; i < 8; ++i)
        picked.push_back(all[i * (all.size() - 1) / 7]);
    return picked;
}

struct Score
{
    // Pixels covered in both renderings divided by pixels covered in either. The resample() test
    // also uses -1 here for a job that produced no readable copy.
    double iou = 1;
    // Mean difference over pixels that at least one rendering touches, so that empty background
    // does not dilute it.
    double alphaDifference = 0;
    double covered = 0; // pixels the original covers, over all frames
};

// A pixel is covered from half opacity on.
Score compare(Renderer &renderer, ASS_Track *original, ASS_Track *copy, QSize frame,
              QSize sourceVideo, QRect picture)
{
    // Summed over all sampled frames and divided once at the end, so a frame with much text weighs
    // more than one with little.
    double intersection = 0, unite = 0, difference = 0, touched = 0, covered = 0;
    // The times come from the original alone, so both scripts are looked at in the same moments.
    for (const long long ms : sampleTimes(original)) {
        const Coverage a = renderer.render(original, ms, frame, sourceVideo, picture);
        // The copy is written for the output video, bars included, so its picture is the whole
        // frame and its storage size is the frame's. The original keeps its own video size and is
        // fitted into the picture area.
        const Coverage b = renderer.render(copy, ms, frame, frame, QRect(QPoint(0, 0), frame));
        for (size_t i = 0; i < a.size(); ++i) {
            const bool ca = a[i] >= 0.5f, cb = b[i] >= 0.5f;
            covered += ca;
            intersection += ca && cb;
            unite += ca || cb;
            if (a[i] > 0 || b[i] > 0) {
                difference += std::abs(a[i] - b[i]);
                ++touched;
            }
        }
    }
    // Two blank renderings count as a perfect match. Callers therefore check covered before they
    // trust the ratio.
    return Score{unite > 0 ? intersection / unite : 1, touched > 0 ? difference / touched : 0,
                 covered};
}

struct Script
{
    const char *file;
    QSize sourceVideo; // the video the script was made for
    QSize targets[3];  // smaller, larger, another aspect ratio
};

const QSize k720[3] = {QSize(854, 480), QSize(1920, 1080), QSize(960, 720)};

// resample_data() makes up to six jobs of a row. A script added here has to cover more than 1000
// pixels at each target, and floorFor() knows its exceptions by the file name given here.
const Script kScripts[] = {
    {"dialogue.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"signs.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"move.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"rotation.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"rotation3d.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"clips.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"drawings.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"karaoke.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"sbas-no.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"sbas-absent.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"blur.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"transforms.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"banner.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"ssa-v4.ssa", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"vga.ass", QSize(640, 480), {QSize(320, 240), QSize(1024, 768), QSize(854, 480)}},
    {"anamorphic.ass", QSize(720, 480), {QSize(640, 360), QSize(1920, 1080), QSize(720, 540)}},
    {"layoutres.ass", QSize(1920, 1080), {k720[0], k720[1], k720[2]}},
    {"rotation-static.ass", QSize(640, 480), {QSize(320, 240), QSize(1280, 720), QSize(854, 480)}},
    // Bars of 90 each, of 112 and 113, none.
    {"edge-signs.ass", QSize(1280, 720), {QSize(960, 720), QSize(1280, 945), QSize(1920, 1080)}},
    // Bars of 106 and 107, of 160 each, none.
    {"edge-pillarbox.ass", QSize(640, 480), {QSize(853, 480), QSize(1280, 720), QSize(320, 240)}},
    {"margins-thirds.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"latin1-dialogue.ass", QSize(640, 480), {QSize(320, 240), QSize(1440, 1080), QSize(854, 480)}},
    {"utf8-dialogue.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"unclosed-tags.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    // Scripts at half their video's size: borders in video pixels.
    {"sbas-true.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"actor-field.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"late-script-info.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
    {"unknown-section.ass", QSize(1280, 720), {k720[0], k720[1], k720[2]}},
};

// What a job is held to: LayoutRes mode 0.97, explicit values 0.95 ("the
// same to the eye"), except where the format cannot say what the original
// shows; each exception names its reason.
struct Floor
{
    double value;
    // Null for an ordinary floor. A reason is shown in the failure message, and it also keeps
    // resample() from trying the margin explanation.
    const char *reason;
};

Floor floorFor(const QString &file, bool layoutRes, QSize sourceVideo, QSize target, bool borders)
{
    if (layoutRes)
        return Floor{0.97, nullptr};
    // How much wider the picture becomes in relation to its height: 1280x720 to 960x720 gives
    // 0.75, while 854x480 gives about 1.001 and stays within the 0.01 that counts as unstretched.
    const double stretch = (double(target.width()) / target.height()) /
                           (double(sourceVideo.width()) / sourceVideo.height());
    // The renderer rotates before it stretches; a static rotation becomes a
    // rotation, scale and shear of the copy, but one that turns under \t
    // cannot (one line of four).
    if (file == QLatin1String("rotation.ass") && !borders && std::abs(stretch - 1) > 0.01)
        return Floor{0.90, "text turning under \\t on a stretched picture"};
    // The perspective distance of \frx/\fry follows the video's height,
    // which only LayoutRes states.
    if (file == QLatin1String("rotation3d.ass") && sourceVideo != target)
        return Floor{0.60, "3D perspective on a video of another size"};
    return Floor{0.95, nullptr};
}

// Each margin moved to the nearest value whose copy is a whole number of
// pixels in picture (within 0.02: 854 is not quite two thirds of 1280), of
// a play resolution read from the script.
QByteArray dividingMargins(const QByteArray &script, QRect picture)
{
    // Zero marks a play resolution that was not found, for which the script is returned unchanged
    // below. If a key appears twice, the last one counts.
    double play[2] = {0, 0};
    const QList<QByteArray> lines = script.split('\n');
    for (const QByteArray &line : lines) {
        for (int axis = 0; axis < 2; ++axis)
            if (line.startsWith(axis ? "PlayResY:" : "PlayResX:"))
                play[axis] = line.mid(9).trimmed().toDouble();
    }
    if (play[0] <= 0 || play[1] <= 0)
        return script;
    const double scale[2] = {picture.width() / play[0], picture.height() / play[1]};
    // Tries the margin itself, then one less, one more, two less and so on up to 24 away. With
    // 1280 units on 854 pixels the scale is about 0.667: 20 lands on 13.34 and 19 on 12.68, but 21
    // lands on 14.01 and is taken. If none fits, the field stays as it was.
    const auto dividing = [&](const QByteArray &field, int axis) {
        const int m = field.trimmed().toInt();
        for (int d = 0; d <= 24; ++d)
            for (const int c : {m - d, m + d}) {
                const double v = c * scale[axis];
                if (c >= 0 && std::abs(v - std::round(v)) < 0.02)
                    return QByteArray::number(c);
            }
        return field;
    };
    QByteArrayList out;
    bool ssa = false;
    for (const QByteArray &line : lines) {
        if (line.startsWith("[V4 Styles]"))
            ssa = true;
        QByteArrayList fields;
        int first = -1;
        if (line.startsWith("Style:")) {
            fields = line.mid(6).split(',');
            // MarginL is field 13 of a V4 style and field 19 of a V4+ style, counted from 0. The
            // positions are fixed; a Format line is not consulted.
            first = ssa ? 13 : 19;
        } else if (line.startsWith("Dialogue:")) {
            // Commas in the text are split as well, and the join below puts them back.
            fields = line.mid(9).split(',');
            first = 5;
        }
        if (first < 0 || fields.size() < first + 3) {
            out.append(line);
            continue;
        }
        // The left and right margins follow the picture's width, the third its height.
        for (int k = 0; k < 3; ++k)
            fields[first + k] = dividing(fields[first + k], k < 2 ? 0 : 1);
        out.append(line.left(line.indexOf(':') + 1) + fields.join(','));
    }
    return out.join('\n');
}

struct Means
{
    double sum = 0;
    int count = 0;
    double mean() const { return count ? sum / count : 1; }
};
} // namespace

// Qt Test runs the slots in the order declared here: initTestCase() builds the renderer,
// identicalScriptScoresOne() checks the measure on a known answer, the rows of resample() add to
// the three totals, and means() judges those totals. means() must stay last and fails if no row of
// resample() reached the totals before it.
class TestAssRender : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void identicalScriptScoresOne();
    void resample_data();
    void resample();
    void means();

private:
    // Declared before the renderer so that it is destroyed after it; the renderer uses the files
    // in its folder.
    Fonts fonts;
    std::unique_ptr<Renderer> renderer;
    Means layoutResScores;
    Means explicitScores;
    Means restyle;
};

void TestAssRender::initTestCase()
{
    // Without the fonts nothing would be drawn, and nothing drawn compares equal.
    QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")),
             "fonts-dejavu-core is missing (scripts/setup installs it)");
    renderer.reset(new Renderer(fonts.config()));
}

// Checks the measuring itself: two separate readings of one script must match exactly, without any
// tolerance, and must not match merely by being blank.
void TestAssRender::identicalScriptScoresOne()
{
    const QString file = kCorpus + QLatin1String("/signs.ass");
    const Track a(renderer->read(file), &ass_free_track);
    const Track b(renderer->read(file), &ass_free_track);
    QVERIFY(a && b);
    const Score score = compare(*renderer, a.get(), b.get(), QSize(1280, 720), QSize(1280, 720),
                                QRect(0, 0, 1280, 720));
    QVERIFY(score.covered > 1000);
    QCOMPARE(score.iou, 1.0);
    QCOMPARE(score.alphaDifference, 0.0);
}

void TestAssRender::resample_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("sourceVideo");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<bool>("borders");
    for (const Script &s : kScripts) {
        for (int t = 0; t < 3; ++t) {
            const QSize target = s.targets[t];
            for (const bool borders : {false, true}) {
                // When the picture fills the target there are no bars, and the job would repeat
                // the stretch one. For a 1280x720 video, 1920x1080 gives one row and 960x720, with
                // its bars of 90, gives two.
                if (borders && VyrmASSResampler::pictureArea(s.sourceVideo, target) ==
                                   QRect(QPoint(0, 0), target))
                    continue;
                QTest::addRow("%s %dx%d %s", s.file, target.width(), target.height(),
                              borders ? "borders" : "stretch")
                    << QString::fromLatin1(s.file) << s.sourceVideo << target << borders;
            }
        }
    }
}

// Both modes of one job; the plain restyle's figure is printed beside them.
void TestAssRender::resample()
{
    QFETCH(QString, file);
    QFETCH(QSize, sourceVideo);
    QFETCH(QSize, target);
    QFETCH(bool, borders);

    QTemporaryDir dir;
    const QString source = kCorpus + QLatin1Char('/') + file;
    const Track original(renderer->read(source), &ass_free_track);
    QVERIFY(original);
    const QRect picture =
        borders ? VyrmASSResampler::pictureArea(sourceVideo, target) : QRect(QPoint(0, 0), target);

    // The original (a script of the corpus, or one made from it) against
    // its copy in one mode.
    const auto score = [&](const QString &script, const Track &from, bool layoutRes) {
        VyrmASSResampler resampler;
        resampler.setSourceVideoSize(sourceVideo);
        resampler.setAspectMode(borders ? VyrmASSResampler::AddBorders : VyrmASSResampler::Stretch);
        resampler.setLayoutResMode(layoutRes);
        const QString output =
            dir.filePath(layoutRes ? QStringLiteral("layout.ass") : QStringLiteral("explicit.ass"));
        // A negative IoU reports the failure to the caller. QVERIFY cannot be used in here, since
        // it leaves with a bare return and this lambda returns a Score.
        if (!resampler.resample(script, output, target))
            return Score{-1, 0, 0};
        const Track copy(renderer->read(output), &ass_free_track);
        if (!copy)
            return Score{-1, 0, 0};
        return compare(*renderer, from.get(), copy.get(), target, sourceVideo, picture);
    };
    Score scores[2];
    for (const bool layoutRes : {true, false}) {
        // Index 0 is LayoutRes mode and index 1 explicit values, in every use of this array below.
        scores[layoutRes ? 0 : 1] = score(source, original, layoutRes);
        QVERIFY(scores[layoutRes ? 0 : 1].iou >= 0);
    }

    Score restyled{0, 0};
    // The restyler is given no aspect mode, so it is measured against the stretched picture alone.
    // Its score is reported and averaged but held to no floor.
    if (!borders) {
        VyrmASSGenerator generator;
        const QString output =
            dir.filePath(QStringLiteral("restyled.") + file.section(QLatin1Char('.'), -1));
        generator.generateScript(source, output, target, QFont(), Qt::white, 255, 0);
        const Track copy(renderer->read(output), &ass_free_track);
        QVERIFY(copy);
        restyled = compare(*renderer, original.get(), copy.get(), target, sourceVideo, picture);
        restyle.sum += restyled.iou;
        ++restyle.count;
    }
    // Printed and added to the totals before the floors are checked, so a job that fails still
    // shows its figures and still counts in the means.
    std::printf("| %-19s | %4dx%-4d | %-7s | %.3f | %.3f | %.3f | %.3f | %s |\n", qPrintable(file),
                target.width(), target.height(), borders ? "borders" : "stretch", scores[0].iou,
                scores[1].iou, scores[0].alphaDifference, scores[1].alphaDifference,
                borders ? "-" : qPrintable(QString::number(restyled.iou, 'f', 3)));
    std::fflush(stdout);
    layoutResScores.sum += scores[0].iou;
    ++layoutResScores.count;
    explicitScores.sum += scores[1].iou;
    ++explicitScores.count;

    QVERIFY2(scores[0].covered > 1000, "the original drew (almost) nothing");
    for (const bool layoutRes : {true, false}) {
        Floor floor = floorFor(file, layoutRes, sourceVideo, target, borders);
        const double iou = scores[layoutRes ? 0 : 1].iou;
        if (iou < floor.value && !floor.reason) {
            // Margins are whole pixels: the same script with margins that
            // the new size divides shows whether they are the whole shortfall.
            const QString variant =
                dir.filePath(QStringLiteral("dividing.") + file.section(QLatin1Char('.'), -1));
            QVERIFY(writeFile(variant, dividingMargins(readFile(source), picture)));
            const Track divided(renderer->read(variant), &ass_free_track);
            QVERIFY(divided);
            // Both sides are made from the changed script: it is rendered as the original and
            // resampled anew, so this score shows the job without margin rounding.
            const double best = score(variant, divided, layoutRes).iou;
            std::printf("|   %s with margins that divide: %.3f |\n",
                        layoutRes ? "LayoutRes" : "explicit", best);
            // The floor is lowered for the unchanged script, whose IoU is still the one tested:
            // 0.93 now passes if the variant reached its floor, and 0.88 fails all the same.
            if (best >= floor.value)
                floor = Floor{0.90, "whole-pixel margins"};
        }
        QVERIFY2(
            iou >= floor.value,
            qPrintable(QStringLiteral("%1 mode: %2 < %3%4")
                           .arg(QLatin1String(layoutRes ? "LayoutRes" : "explicit"))
                           .arg(iou, 0, 'f', 3)
                           .arg(floor.value, 0, 'f', 2)
                           .arg(floor.reason ? QStringLiteral(" (") + QLatin1String(floor.reason) +
                                                   QLatin1Char(')')
                                             : QString())));
    }
}

void TestAssRender::means()
{
    std::printf("mean IoU: LayoutRes %.4f, explicit %.4f (%d jobs); restyle %.4f (%d jobs)\n",
                layoutResScores.mean(), explicitScores.mean(), explicitScores.count, restyle.mean(),
                restyle.count);
    QVERIFY(layoutResScores.count > 0);
    // The means are held higher than the single jobs, 0.985 against 0.97 and 0.97 against 0.95, so
    // a small loss spread over many jobs is caught even when each job passes.
    QVERIFY2(layoutResScores.mean() >= 0.985, qPrintable(QString::number(layoutResScores.mean())));
    QVERIFY2(explicitScores.mean() >= 0.97, qPrintable(QString::number(explicitScores.mean())));
}

VYRM_TEST_MAIN(QCoreApplication, TestAssRender)

#include "tst_assrender.moc"
