// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The script ending's extras: head and tail images and the scrolling watermark.
#include "testsupport.h"
#include "vyrmavsscriptgenerator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

// Generates one-item timeline scripts from different output settings and compares the text after
// the item with expected lines; no script is run. endingLines writes a script into a temporary
// folder and cuts off all that precedes the ending, and imports reduces those lines to the pattern
// file names where just the order of patterns matters. Expected endings are put together from
// headBlock, repeated and the pattern lists, so a change in the generated text has to be made
// there too. The metatype lets VideoAudioInfo travel through QtTest data columns.
Q_DECLARE_METATYPE(VideoAudioInfo)

namespace {
QString patternDir()
{
    return QCoreApplication::applicationDirPath() +
           QLatin1String("/../Resources/AVSScripts/Pattern/");
}

// The lines of a one-item timeline script after its item, where the
// ending starts (a segment would refuse the rates of no frames tried here).
QStringList endingLines(const VideoAudioInfo &info, bool *ok = nullptr)
{
    QTemporaryDir dir;
    QVector<MediaInfo> items(1);
    items[0].properties.insert(QStringLiteral("url"), QStringLiteral("/m/a.mp4"));
    items[0].properties.insert(QStringLiteral("type"), QStringLiteral("video"));
    QVector<VyrEffectModel *> joints;
    VideoAudioInfo settings = info;
    const QString path = dir.filePath(QStringLiteral("s.avs"));
    VyrmAVSScriptGenerator generator(nullptr);
    const bool written = generator.generateScript(
        items, joints, nullptr, settings, VyrmAVSScriptGenerator::GEN_FULL, path, dir.path());
    if (ok)
        *ok = written;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The script ends in a newline, so split gives one empty string after the last line; the
    // expected endings therefore close with an empty QString.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const int item = lines.indexOf(QStringLiteral("clipA = clip"));
    // A script without the item line gives an empty list, the same as a file that cannot be
    // opened. A caller that has to tell a failed write apart passes ok.
    return item < 0 ? QStringList() : lines.mid(item + 1);
}

// The pattern files that the import lines name, in order, without the directory.
QStringList imports(const QStringList &lines)
{
    QStringList names;
    const QString prefix = QLatin1String("import(\"") + patternDir();
    for (const QString &line : lines) {
        // Cuts the fixed text from both ends: the prefix in front and the two closing characters
        // behind. For head.pat the line is 10 characters longer than the prefix, and 8 of them are
        // kept. Other lines are dropped, so the tests that use this say nothing about them.
        if (line.startsWith(prefix) && line.endsWith(QLatin1String("\")")))
            names << line.mid(prefix.size(), line.size() - prefix.size() - 2);
    }
    return names;
}

QStringList repeated(const QStringList &list, int times)
{
    QStringList out;
    for (int i = 0; i < times; ++i)
        out += list;
    return out;
}

// One round of the left side in import order: fade, steady, fade back, steady. The rows take parts
// of it by index, so the order matters.
const QStringList kLeft{QStringLiteral("LFade1to2.pat"), QStringLiteral("L2.pat"),
                        QStringLiteral("LFade2to1.pat"), QStringLiteral("L1.pat")};
const QStringList kRight{QStringLiteral("RFade1to2.pat"), QStringLiteral("R2.pat"),
                         QStringLiteral("RFade2to1.pat"), QStringLiteral("R1.pat")};
const QString kHead = QStringLiteral("head.pat");

// Builds the three lines that head and tail share; frames is the rounded count as text. The
// joining line is left to the row, since a head gives image ++ final and a tail final ++ image.
QStringList headBlock(const QString &image, const QString &frames)
{
    return {QLatin1String("image = FFImageSource(\"") + image +
                QLatin1String("\", colorspace = \"RGB32\").SWScale(colorspace=\"RGB32\")"
                              ".SWScale(colorspace=\"YV12\")"),
            QLatin1String("image = image.ResizeLetterBox(OutputWidth, OutputHeight).loop()"
                          ".AssumeFPS(OutputFrameRate).Trim(0, length=") +
                frames + QLatin1Char(')'),
            QStringLiteral(
                "image = image.CalibrateAudio(OutputChannels, OutputSamplesPerSec, \"16bit\")")};
}
} // namespace

class TestTrailers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trailers_data();
    void trailers();
    void waterMarkImports_data();
    void waterMarkImports();
    void waterMarkLines();
    void waterMarkLengthIsBounded();
};

void TestTrailers::trailers_data()
{
    QTest::addColumn<VideoAudioInfo>("info");
    QTest::addColumn<QStringList>("ending");

    const QString head = QStringLiteral("/i/head.png");
    const QString tail = QStringLiteral("/i/tail.png");
    const QStringList start{QStringLiteral("final = clip")};
    const QStringList end{QStringLiteral("return final"), QString()};

    // frameRate keeps its default here and 3 s must give 75 frames, so the row also fixes the
    // default at 25; later rows count on it.
    VideoAudioInfo info;
    info.headImage = head;
    info.headSeconds = 3;
    QTest::newRow("head 3 s at 25")
        << info
        << start + headBlock(head, QStringLiteral("75")) +
               QStringList{QStringLiteral("final = image ++ final")} + end;

    // No frames to show: no image (Trim(0, -125) would show 5 s of it).
    info.headSeconds = -5;
    QTest::newRow("head -5 s: no image") << info << start + end;

    info = VideoAudioInfo();
    info.tailImage = tail;
    info.tailSeconds = 5;
    // 5 * 29.97 is 149.85 frames, rounded to 150; cutting off the fraction would give 149.
    info.frameRate = 29.97;
    QTest::newRow("tail only, 5 s at 29.97")
        << info
        << start + headBlock(tail, QStringLiteral("150")) +
               QStringList{QStringLiteral("final = final ++ image")} + end;

    info = VideoAudioInfo();
    info.headSeconds = 5;
    QTest::newRow("head seconds without image") << info << start + end;

    // Half a frame is a frame.
    info = VideoAudioInfo();
    info.headImage = head;
    info.headSeconds = 1;
    info.frameRate = 0.5;
    QTest::newRow("head 1 s at 0.5 fps: one frame")
        << info
        << start + headBlock(head, QStringLiteral("1")) +
               QStringList{QStringLiteral("final = image ++ final")} + end;

    info = VideoAudioInfo();
    info.headImage = head;
    QTest::newRow("head image with 0 seconds") << info << start + end;

    info = VideoAudioInfo();
    info.headImage = head;
    info.headSeconds = 2;
    info.tailImage = tail;
    info.tailSeconds = 1;
    // KillVideo comes after both images are joined, so 2 s and 1 s at 25 still give 50 and 25
    // frames of image first.
    info.audioOnly = true;
    QTest::newRow("head, tail, then KillVideo")
        << info
        << start + headBlock(head, QStringLiteral("50")) +
               QStringList{QStringLiteral("final = image ++ final")} +
               headBlock(tail, QStringLiteral("25")) +
               QStringList{QStringLiteral("final = final ++ image"),
                           QStringLiteral("final = final.KillVideo()")} +
               end;

    info = VideoAudioInfo();
    info.tailImage = tail;
    info.tailSeconds = 1;
    // The imports stand before final ++ image, so what they run sees final without the tail.
    // waterMarkSeconds keeps its default, and the expected imports are those of the 0 s row below.
    info.scrollWaterMark = true;
    info.markFile1 = QStringLiteral("/i/m1.png");
    info.markFile2 = QStringLiteral("/i/m2.png");
    QTest::newRow("watermark before the tail")
        << info
        << start +
               QStringList{QStringLiteral("markfile1 = \"/i/m1.png\""),
                           QStringLiteral("markfile2 = \"/i/m2.png\""),
                           QStringLiteral("fadelen = OutputFrameRate*5"),
                           QStringLiteral("looplen = OutputFrameRate*30"),
                           QLatin1String("import(\"") + patternDir() + kHead + QLatin1String("\")"),
                           QLatin1String("import(\"") + patternDir() + kLeft.at(0) +
                               QLatin1String("\")")} +
               headBlock(tail, QStringLiteral("25")) +
               QStringList{QStringLiteral("final = final ++ image")} + end;
}

void TestTrailers::trailers()
{
    QFETCH(VideoAudioInfo, info);
    QFETCH(QStringList, ending);
    bool ok = false;
    QCOMPARE(endingLines(info, &ok), ending);
    QVERIFY(ok);
}

void TestTrailers::waterMarkImports_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<QStringList>("patterns");

    // Fifteen imports: three full rounds of four, then fade, steady, fade. With the head and
    // LtoR.pat that makes the 17 of the 300 s row. The 600 s row adds fifteen from the right side,
    // RtoL.pat and the first two of the left again: 17 + 15 + 1 + 2 = 35.
    const QStringList firstSide = repeated(kLeft, 3) + kLeft.mid(0, 3);
    QTest::newRow("60 s at 25") << 60 << 25.0 << QStringList{kHead, kLeft.at(0), kLeft.at(1)};
    QTest::newRow("0 s at 25") << 0 << 25.0 << QStringList{kHead, kLeft.at(0)};
    QTest::newRow("negative at 25") << -10 << 25.0 << QStringList{kHead, kLeft.at(0)};
    QTest::newRow("300 s at 25: 17 imports")
        << 300 << 25.0 << QStringList{kHead} + firstSide + QStringList{QStringLiteral("LtoR.pat")};
    QTest::newRow("600 s at 25: 35 imports")
        << 600 << 25.0
        << QStringList{kHead} + firstSide + QStringList{QStringLiteral("LtoR.pat")} +
               repeated(kRight, 3) + kRight.mid(0, 3) +
               QStringList{QStringLiteral("RtoL.pat"), kLeft.at(0), kLeft.at(1)};
    // A fade of 0 frames still lets the steady stretches move on.
    QTest::newRow("300 s at 0.1: no fade frames")
        << 300 << 0.1 << QStringList{kHead} + repeated(kLeft, 4) + kLeft.mid(0, 2);
    // Below one frame per 30 s the counting could never end.
    QTest::newRow("600 s at 0.02: loop of 0 frames")
        << 600 << 0.02 << QStringList{kHead, kLeft.at(0)};
    // A rate that is zero, negative, NaN or infinite gives no usable frame count; the expected
    // script then has the two imports of a 0 s watermark.
    QTest::newRow("600 s at 0 fps") << 600 << 0.0 << QStringList{kHead, kLeft.at(0)};
    QTest::newRow("600 s at -25 fps") << 600 << -25.0 << QStringList{kHead, kLeft.at(0)};
    QTest::newRow("600 s at NaN fps")
        << 600 << std::numeric_limits<double>::quiet_NaN() << QStringList{kHead, kLeft.at(0)};
    QTest::newRow("600 s at infinite fps")
        << 600 << std::numeric_limits<double>::infinity() << QStringList{kHead, kLeft.at(0)};
}

void TestTrailers::waterMarkImports()
{
    QFETCH(int, seconds);
    QFETCH(double, frameRate);
    QFETCH(QStringList, patterns);
    VideoAudioInfo info;
    info.scrollWaterMark = true;
    info.waterMarkSeconds = seconds;
    info.frameRate = frameRate;
    QCOMPARE(imports(endingLines(info)), patterns);
}

// A 300-byte project asking for 2^31 seconds would write gigabytes of
// imports: lengths beyond a day are held to a day.
void TestTrailers::waterMarkLengthIsBounded()
{
    VideoAudioInfo info;
    info.scrollWaterMark = true;
    // A day is 86400 s. The 600 s row shows roughly 16 imports for 300 s, which gives about 288 *
    // 16 = 4608 here, inside the range checked below.
    info.waterMarkSeconds = 24 * 60 * 60;
    const QStringList day = imports(endingLines(info));
    QVERIFY(day.size() > 4000 && day.size() < 6000);
    // The largest int must give the very list of a day. The clock catches a loop that walks
    // through all the seconds and drops the excess afterwards.
    info.waterMarkSeconds = std::numeric_limits<int>::max();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(imports(endingLines(info)), day);
    QVERIFY(clock.elapsed() < 5000);
}

void TestTrailers::waterMarkLines()
{
    VideoAudioInfo info;
    info.scrollWaterMark = true;
    info.waterMarkSeconds = 60;
    info.markFile1 = QStringLiteral("/i/a \"b\".png"); // a quote cannot end the literal early
    const QStringList lines = endingLines(info);
    // Each quote in the file name is spliced in as Chr(34) between closed literals. An empty
    // markFile2 still gets its line, so both variables are defined before the first import.
    QCOMPARE(lines.mid(0, 5),
             (QStringList{QStringLiteral("final = clip"),
                          QStringLiteral("markfile1 = \"/i/a \" + Chr(34) + \"b\" + Chr(34) + "
                                         "\".png\""),
                          QStringLiteral("markfile2 = \"\""),
                          QStringLiteral("fadelen = OutputFrameRate*5"),
                          QStringLiteral("looplen = OutputFrameRate*30")}));
    QCOMPARE(lines.mid(lines.size() - 2), (QStringList{QStringLiteral("return final"), QString()}));
}

VYRM_TEST_MAIN(QCoreApplication, TestTrailers)
#include "tst_trailers.moc"
