// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The style generator from a host's side: a style file for an SRT subtitle
// and a restyled copy of an ASS script, both for a 1280x720 video, then a
// full resample of the script for a letterboxed 4:3 frame. Writes into a
// temporary folder and exits 0 when every call returned what it should.
#include <vyrmassgenerator.h>
#include <vyrmassresampler.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString srt = work.filePath(QStringLiteral("movie.srt"));
    const QString ass = work.filePath(QStringLiteral("movie.ass"));
    if (!work.isValid() || !writeText(srt, "1\n00:00:01,000 --> 00:00:02,500\nHello\n") ||
        !writeText(ass, "[Script Info]\nScriptType: v4.00+\nPlayResX: 1920\nPlayResY: 1080\n\n"
                        "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour\n"
                        "Style: Default,Arial,60,&H00FFFFFF\n\n[Events]\n"
                        "Format: Layer, Start, End, Style, Text\n"
                        "Dialogue: 0,0:00:01.00,0:00:02.50,Default,Hello\n"))
        return 1;

    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12); // the style's Fontsize is twice this: 24
    font.setBold(true);
    VyrmASSGenerator generator;

    // SRT or SUB: the output must begin with the source path and end in ".style".
    const QString style = srt + QLatin1String(".style");
    const bool styled = generator.generateScript(srt, style, QSize(1280, 720), font, Qt::yellow,
                                                 /*alpha, 255 opaque*/ 200, /*marginV*/ 20);
    std::printf("%s %s\n", styled ? "wrote" : "FAILED", qUtf8Printable(style));

    // ASS or SSA: a copy with PlayResX/PlayResY 1280x720 and the font sizes
    // scaled by 1280/1920 (60 becomes 40). The request's font, colour and
    // margin matter only with setKeepStyles(false).
    const QString copy = work.filePath(QStringLiteral("movie.720p.ass"));
    const bool restyled =
        generator.generateScript(ass, copy, QSize(1280, 720), font, Qt::white, 255, 0);
    std::printf("%s %s\n", restyled ? "wrote" : "FAILED", qUtf8Printable(copy));

    std::printf("colour text of yellow at alpha 200: &H%s\n",
                qUtf8Printable(colorToString(QColor(255, 255, 0, 200))));

    // The full resample: every position, size and font follows the new frame,
    // here a 16:9 script on a 4:3 output with the picture between bars.
    VyrmASSResampler resampler;
    resampler.setAspectMode(VyrmASSResampler::AddBorders);
    const QString resampledCopy = work.filePath(QStringLiteral("movie.480p.ass"));
    const bool resampled = resampler.resample(ass, resampledCopy, QSize(640, 480));
    const QRect area = VyrmASSResampler::pictureArea(QSize(1920, 1080), QSize(640, 480));
    std::printf("%s %s (picture at %d,%d %dx%d)\n", resampled ? "wrote" : "FAILED",
                qUtf8Printable(resampledCopy), area.x(), area.y(), area.width(), area.height());
    // A failure says why, as the log entry of the same number does.
    const bool refused = !resampler.resample(ass, resampledCopy, QSize()) &&
                         resampler.error() == VyrmASSResampler::EmptyTarget;
    std::printf("an empty target: %s\n", qUtf8Printable(resampler.errorString()));
    return styled && restyled && resampled && refused ? 0 : 1;
}
