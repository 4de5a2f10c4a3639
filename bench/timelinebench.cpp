// Times the timeline script of generated timelines of several sizes, the
// sizes interleaved in each round so that machine noise hits them alike.
// Prints one line per size: "timeline ITEMS SECONDS..." (one time per round).
#include "vyreffectmodel.h"
#include "vyrmavsscriptgenerator.h"
#include "vyrmtransparser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Timeline
{
    QVector<MediaInfo> items;
    QVector<VyrEffectModel *> joints;
    std::vector<std::unique_ptr<VyrEffectModel>> models;
};

VyrEffectModel *itemEffects(Timeline &t)
{
    t.models.push_back(std::make_unique<VyrEffectModel>());
    VyrEffectModel *m = t.models.back().get();
    VyrEffectItemData *crop = m->group(QStringLiteral("Crop"));
    crop->checkState = 2;
    crop->setData(QStringLiteral("crop_left"), 16);
    crop->setData(QStringLiteral("crop_top"), 8);
    crop->setData(QStringLiteral("crop_width"), 1200);
    crop->setData(QStringLiteral("crop_height"), 700);
    VyrEffectItemData *color = m->group(QStringLiteral("Color"))->appendChild();
    color->checkState = 2;
    color->setData(QStringLiteral("bcs_brightness"), 10);
    color->setData(QStringLiteral("bcs_contrast"), -5);
    color->setData(QStringLiteral("bcs_saturation"), 20);
    VyrEffectItemData *effect = m->group(QStringLiteral("Effect"))->appendChild();
    effect->checkState = 2;
    effect->setData(QStringLiteral("id"), 3);
    return m;
}

VyrEffectModel *transition(Timeline &t)
{
    t.models.push_back(std::make_unique<VyrEffectModel>());
    VyrEffectModel *m = t.models.back().get();
    VyrEffectItemData *g = m->group(QStringLiteral("Transition"));
    g->checkState = 2;
    g->setData(QStringLiteral("_checkstate"), 2);
    g->setData(QStringLiteral("trans_pattern"), QStringLiteral("Dissolve"));
    g->setData(QStringLiteral("trans_length"), 1000);
    return m;
}

// Mixed video, audio and image items; half the joints are transitions and
// every tenth item carries effects.
void build(Timeline &t, int count, const QString &mediaDir)
{
    static const char *const kinds[] = {"video", "audio", "image"};
    static const char *const suffixes[] = {".mp4", ".m4a", ".png"};
    for (int i = 0; i < count; ++i) {
        MediaInfo item;
        const int kind = i % 3;
        const QString url = mediaDir + QStringLiteral("/clip%1%2")
                                           .arg(i, 5, 10, QLatin1Char('0'))
                                           .arg(QLatin1String(suffixes[kind]));
        item.properties[QStringLiteral("url")] = url;
        item.properties[QStringLiteral("type")] = QLatin1String(kinds[kind]);
        item.properties[QStringLiteral("useaudio")] = true;
        item.properties[QStringLiteral("ss")] = 1.5;
        item.properties[QStringLiteral("t")] = 6.0;
        item.properties[QStringLiteral("rw")] = 1280;
        item.properties[QStringLiteral("rh")] = 720;
        item.properties[QStringLiteral("zoom")] = i % 4;
        if (i % 10 == 0)
            item.effectModel = itemEffects(t);
        t.items.append(item);
        if (i > 0)
            t.joints.append(i % 2 ? transition(t) : nullptr);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int rounds = 5;
    if (args.size() >= 2 && args.first() == QLatin1String("--rounds")) {
        rounds = std::max(1, args.at(1).toInt());
        args = args.mid(2);
    }
    QVector<int> sizes;
    for (const QString &a : args)
        sizes.append(a.toInt());
    if (sizes.isEmpty())
        sizes = {100, 1000, 10000};

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    VyrmTransParser parser;
    parser.setPatternFile(QStringLiteral("Dissolve"), QStringLiteral("Dissolve.pat"));
    VideoAudioInfo info;
    info.width = 1280;
    info.height = 720;
    info.frameRate = 29.97;

    std::vector<Timeline> timelines(sizes.size());
    for (int s = 0; s < sizes.size(); ++s)
        build(timelines[s], sizes[s], dir.path());

    std::vector<std::vector<double>> times(sizes.size());
    for (int r = 0; r < rounds; ++r) {
        for (int s = 0; s < sizes.size(); ++s) {
            VyrmAVSScriptGenerator generator(&parser);
            QElapsedTimer clock;
            clock.start();
            generator.generateScript(timelines[s].items, timelines[s].joints, nullptr, info,
                                     VyrmAVSScriptGenerator::GEN_FULL,
                                     // One script per size: truncating a big script
                                     // would be charged to the next, small one.
                                     dir.filePath(QStringLiteral("timeline%1.avs").arg(s)),
                                     dir.filePath(QStringLiteral("cache")));
            times[s].push_back(clock.nsecsElapsed() / 1e9);
        }
    }
    for (int s = 0; s < sizes.size(); ++s) {
        std::printf("timeline %d", sizes[s]);
        for (double t : times[s])
            std::printf(" %.9f", t);
        std::printf("\n");
    }
    return 0;
}
