// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The script generator from a host's side: a timeline script, then the
// segment, direct media and audio effect scripts of single items, and the
// index file names that the scripts name. Writes into a temporary folder and
// exits 0 when every call returned true.
#include <videoaudioinfo.h>
#include <vyreffectmodel.h>
#include <vyrmavsscriptgenerator.h>
#include <vyrmtransparser.h>
#include <vyrpref.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QVector>

#include <cstdio>

namespace {
MediaInfo mediaItem(const QString &url, const QString &type, double ss, double t)
{
    MediaInfo item;
    item.properties.insert(QStringLiteral("url"), url);
    item.properties.insert(QStringLiteral("type"), type);
    item.properties.insert(QStringLiteral("ss"), ss); // first second used
    item.properties.insert(QStringLiteral("t"), t);   // seconds used
    return item;
}

bool report(bool ok, const QString &script, bool show = false)
{
    QFile file(script);
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    std::printf("%s %s (%d bytes)\n", ok ? "wrote" : "FAILED", qUtf8Printable(script),
                int(text.size()));
    if (show)
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    return ok;
}
} // namespace

int main(int argc, char **argv)
{
    // The generator finds the pattern files from the application directory
    // and renders watermark pictures with QPixmap: a GUI application first.
    QGuiApplication app(argc, argv);
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    // The index directory must exist: watermark pictures go into its avs_temp/.
    const QString indexDir = work.path();

    // The host's preference that changes the crop line (false is the default).
    VyrPref::setValue(QStringLiteral("effect_compare"), false);

    // Two items joined by a one-second "Dissolve" transition.
    MediaInfo video = mediaItem(QStringLiteral("/media/clip.mp4"), QStringLiteral("video"), 0.5, 3);
    video.properties.insert(QStringLiteral("useaudio"), true);
    MediaInfo still = mediaItem(QStringLiteral("/media/still.png"), QStringLiteral("image"), 0, 2);
    QVector<MediaInfo> items{video, still};

    VyrmTransParser parser; // maps "trans_pattern" to a pattern file
    parser.setPatternFile(QStringLiteral("Dissolve"), QStringLiteral("Dissolve.pat"));
    VyrEffectModel dissolve;
    VyrEffectItemData *transition = dissolve.group(QStringLiteral("Transition"));
    transition->setData(QStringLiteral("_checkstate"), 2);
    transition->setData(QStringLiteral("trans_pattern"), QStringLiteral("Dissolve"));
    transition->setData(QStringLiteral("trans_length"), 1000); // milliseconds
    QVector<VyrEffectModel *> joints{
        &dissolve}; // joint i lies between item i and i+1; null is a cut

    VideoAudioInfo output; // 320x240 at 25 fps unless set
    output.width = 1280;
    output.height = 720;
    output.frameRate = 29.97;

    VyrmAVSScriptGenerator generator(&parser); // borrows the parser; keeps nothing else
    bool ok =
        report(generator.generateScript(items, joints, /*whole-timeline model*/ nullptr, output,
                                        VyrmAVSScriptGenerator::GEN_FULL,
                                        work.filePath(QStringLiteral("timeline.avs")), indexDir),
               work.filePath(QStringLiteral("timeline.avs")), /*show*/ true);

    // A stretch of the video: 500 ms off its start and 1000 ms off its end.
    ok =
        report(generator.generateScript(video, 500, 1000, output, VyrmAVSScriptGenerator::GEN_PLAIN,
                                        work.filePath(QStringLiteral("segment.avs")), indexDir),
               work.filePath(QStringLiteral("segment.avs"))) &&
        ok;

    // The video opened as it is (ends with "return clip").
    ok = report(
             generator.generateScript(video, work.filePath(QStringLiteral("direct.avs")), indexDir),
             work.filePath(QStringLiteral("direct.avs"))) &&
         ok;

    // An audio item through the checked audio effect of its model.
    MediaInfo voice = mediaItem(QStringLiteral("/media/voice.wav"), QStringLiteral("audio"), 0, 4);
    VyrEffectModel audioModel;
    VyrEffectItemData *echo = audioModel.audioEffectItem();
    echo->checkState = 2;
    echo->effectName = QStringLiteral("Audio_Echo");
    echo->setData(QStringLiteral("audio_echo_gainin"), 80); // hundredths
    ok =
        report(generator.generateScript(
                   voice, &audioModel, work.filePath(QStringLiteral("audio-effect.avs")), indexDir),
               work.filePath(QStringLiteral("audio-effect.avs"))) &&
        ok;

    // The index file that the scripts name for the video, in the same
    // directory the index manager is given; and the folder of the pictures.
    std::printf(
        "index file of %s: %s\n",
        qUtf8Printable(video.properties[QStringLiteral("url")].toString()),
        qUtf8Printable(VyrmAVSScriptGenerator::makeCacheFile(
            indexDir + QLatin1Char('/'), video.properties[QStringLiteral("url")].toString())));
    std::printf(
        "watermark pictures: %s\n",
        qUtf8Printable(VyrmAVSScriptGenerator::getAVSScriptGeneratorTempPath(indexDir, false)));
    return ok ? 0 : 1;
}
