// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Every effect group of an item switched on from C++ (docs/effects-cpp.md):
// Crop, Color, Effect, Watermark, Subtitle and Audio, then a one-item
// timeline script. Exits 0 when the call returned true and the script holds
// each group's line in the order the pass writes them; then removes the
// watermark pictures, as a host does once no script that names them runs.
#include <mediainfo.h>
#include <videoaudioinfo.h>
#include <vyreffectmodel.h>
#include <vyrmavsscriptgenerator.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QVector>

#include <cstdio>

namespace {
constexpr int kOn = 2; // Qt::Checked: the only state the pass reads as on

// A group's item, switched on; the pass reads nothing of an unchecked group.
VyrEffectItemData *switchedOnGroup(VyrEffectModel &model, const char *name)
{
    VyrEffectItemData *group = model.group(QLatin1String(name));
    group->checkState = kOn;
    return group;
}

// One item of a group, switched on: groups with items read only the checked ones.
VyrEffectItemData *switchedOnItem(VyrEffectItemData *group)
{
    VyrEffectItemData *item = group->appendChild();
    item->checkState = kOn;
    return item;
}

int lineOf(const QStringList &lines, const char *start)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith(QLatin1String(start)))
            return i;
    return -1;
}
} // namespace

int main(int argc, char **argv)
{
    // Watermark pictures are drawn with QPixmap: a GUI application first.
    QGuiApplication app(argc, argv);
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    const QString indexDir = work.path(); // must exist: the pictures go into its avs_temp/
    const QString subtitles = work.filePath(QStringLiteral("clip.srt"));
    QFile srt(subtitles);
    if (!srt.open(QIODevice::WriteOnly) || srt.write("1\n00:00:00,000 --> 00:00:01,000\nHi\n") < 0)
        return 1;
    srt.close();

    MediaInfo item;
    item.properties.insert(QStringLiteral("url"), QStringLiteral("/media/clip.mp4"));
    item.properties.insert(QStringLiteral("type"), QStringLiteral("video"));
    item.properties.insert(QStringLiteral("ss"), 0.0);
    item.properties.insert(QStringLiteral("t"), 4.0);
    item.properties.insert(QStringLiteral("rw"), 1280); // the picture the pass works on
    item.properties.insert(QStringLiteral("rh"), 720);

    VyrEffectModel model;
    // Crop: pixels of the rw x rh picture; the line is written when the
    // rectangle leaves part of the picture out ("source_val": the full size).
    VyrEffectItemData *crop = switchedOnGroup(model, "Crop");
    crop->setData(QStringLiteral("crop_left"), 160);
    crop->setData(QStringLiteral("crop_top"), 0);
    crop->setData(QStringLiteral("crop_width"), 960);
    crop->setData(QStringLiteral("crop_height"), QStringLiteral("source_val"));
    // Color: -50 to 50 each, 0 leaves that part out.
    VyrEffectItemData *colour = switchedOnGroup(model, "Color");
    colour->setData(QStringLiteral("bcs_brightness"), 10);
    colour->setData(QStringLiteral("bcs_contrast"), -20);
    colour->setData(QStringLiteral("bcs_saturation"), 25);
    // Effect: one item per special effect, by its number from 1.
    switchedOnItem(switchedOnGroup(model, "Effect"))->setData(QStringLiteral("id"), 3);
    // Watermark: fractions of the picture the viewer sees (the cropped one).
    VyrEffectItemData *mark = switchedOnItem(switchedOnGroup(model, "Watermark"));
    mark->setData(QStringLiteral("kind"), QStringLiteral("text"));
    mark->setData(QStringLiteral("text"), QStringLiteral("Demo"));
    mark->setData(QStringLiteral("x"), 0.05);
    mark->setData(QStringLiteral("y"), 0.85);
    mark->setData(QStringLiteral("height"), 0.08);
    mark->setData(QStringLiteral("opacity"), 0.6);
    // Subtitle: a file burned in; positions in pixels of the rh height.
    VyrEffectItemData *sub = switchedOnItem(switchedOnGroup(model, "Subtitle"));
    sub->setData(QStringLiteral("sub_fromfile"), true);
    sub->setData(QStringLiteral("sub_url"), subtitles);
    sub->setData(QStringLiteral("sub_transparency"), 0); // 0 to 99, 100 or more hides it
    sub->setData(QStringLiteral("sub_use_custom_style"), true);
    sub->setData(QStringLiteral("sub_fontname"), QStringLiteral("DejaVu Sans"));
    sub->setData(QStringLiteral("sub_fontsize"), 28);
    sub->setData(QStringLiteral("sub_fontstyle"), QStringLiteral("Bold"));
    sub->setData(QStringLiteral("sub_fontcolor"), QColor(QStringLiteral("#ffff00")));
    sub->setData(QStringLiteral("sub_framecolor"), QColor(QStringLiteral("#000000")));
    sub->setData(QStringLiteral("sub_framesize"), 2);
    sub->setData(QStringLiteral("sub_linemargin"), 0);
    sub->setData(QStringLiteral("sub_vposition"), 680); // margin = rh - this
    // Audio: a sound from a file in place of the item's own.
    VyrEffectItemData *music = switchedOnItem(switchedOnGroup(model, "Audio"));
    music->setData(QStringLiteral("fordub"), false); // true mixes it with the item's sound
    music->setData(QStringLiteral("audio_isfile"), true);
    music->setData(QStringLiteral("audio_url"), QStringLiteral("/media/music.mp3"));
    music->setData(QStringLiteral("delay"), 0.0);
    music->setData(QStringLiteral("play_loop"), false);
    item.effectModel = &model; // borrowed: the model outlives the call

    VideoAudioInfo output;
    output.width = 1280;
    output.height = 720;
    output.frameRate = 25;

    QVector<MediaInfo> items{item};
    QVector<VyrEffectModel *> joints;
    const QString script = work.filePath(QStringLiteral("effects.avs"));
    VyrmAVSScriptGenerator generator(nullptr); // no transitions, no parser
    const bool ok = generator.generateScript(items, joints, nullptr, output,
                                             VyrmAVSScriptGenerator::GEN_FULL, script, indexDir);
    QFile file(script);
    const QString text =
        file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    std::fwrite(text.toUtf8().constData(), 1, size_t(text.toUtf8().size()), stdout);
    const QStringList lines = text.split(QLatin1Char('\n'));

    // The crop comes first, then one filter graph (special effects, colour,
    // the watermark over the cropped picture, the subtitles), then the
    // replacing sound.
    const int cropLine = lineOf(lines, "clip = clip.Crop(");
    const int graphLine = lineOf(lines, "clip = clip.ffilter(");
    const int audioLine = lineOf(lines, "clip = AudioDubEx(clip, audio)");
    const QString graph = graphLine >= 0 ? lines.at(graphLine) : QString();
    const bool ordered =
        cropLine >= 0 && cropLine < graphLine && graphLine < audioLine &&
        graph.indexOf(QLatin1String("specialeffect=")) >= 0 &&
        graph.indexOf(QLatin1String("specialeffect=")) < graph.indexOf(QLatin1String("eq=")) &&
        graph.indexOf(QLatin1String("eq=")) < graph.indexOf(QLatin1String("movie=")) &&
        graph.indexOf(QLatin1String("movie=")) < graph.indexOf(QLatin1String("subtitles="));

    // Nothing removes the pictures: a script names them for as long as it
    // runs. A host removes the folder once no script written into this
    // index folder will run again (here: the export is over).
    const QString pictures = VyrmAVSScriptGenerator::getAVSScriptGeneratorTempPath(indexDir, false);
    const int written = QDir(pictures).entryList({QStringLiteral("*.png")}, QDir::Files).size();
    const bool removed = QDir(pictures).removeRecursively() && !QDir(pictures).exists();
    std::printf("%s; groups in order: %s; %d picture(s) in %s, removed: %s\n",
                ok ? "wrote the script" : "FAILED", ordered ? "yes" : "NO", written,
                qUtf8Printable(pictures), removed ? "yes" : "NO");
    return ok && ordered && written == 1 && removed ? 0 : 1;
}
