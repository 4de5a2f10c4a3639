// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Times the timeline script of generated timelines of several sizes, the
// sizes interleaved in each round so that machine noise hits them alike.
// Prints one line per size: "timeline ITEMS SECONDS..." (one time per round).
#include "vyrmavsscriptgenerator.h"
#include "vyrmprojectfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QJsonObject checkedGroup(const QJsonObject &data)
{
    return QJsonObject{{QStringLiteral("checked"), true}, {QStringLiteral("data"), data}};
}

// Crop, colour and two special effects: each writes its own line.
QJsonObject itemEffects()
{
    const QJsonObject effect{{QStringLiteral("checked"), true},
                             {QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), 3}}}};
    const QJsonObject second{{QStringLiteral("checked"), true},
                             {QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), 1}}}};
    const QJsonObject groups{
        {QStringLiteral("Crop"), checkedGroup({{QStringLiteral("crop_left"), 16},
                                               {QStringLiteral("crop_top"), 8},
                                               {QStringLiteral("crop_width"), 1200},
                                               {QStringLiteral("crop_height"), 700}})},
        {QStringLiteral("Color"), checkedGroup({{QStringLiteral("bcs_brightness"), 10},
                                                {QStringLiteral("bcs_contrast"), -5},
                                                {QStringLiteral("bcs_saturation"), 20}})},
        {QStringLiteral("Effect"),
         QJsonObject{{QStringLiteral("checked"), true},
                     {QStringLiteral("items"), QJsonArray{effect, second}}}}};
    return QJsonObject{{QStringLiteral("groups"), groups}};
}

QJsonObject transition()
{
    const QJsonObject data{{QStringLiteral("_checkstate"), 2},
                           {QStringLiteral("trans_pattern"), QStringLiteral("Dissolve")},
                           {QStringLiteral("trans_length"), 1000}};
    return QJsonObject{{QStringLiteral("groups"),
                        QJsonObject{{QStringLiteral("Transition"), checkedGroup(data)}}}};
}

// A project of mixed video, audio and image items; half the joints are
// transitions and every tenth item carries effects. Built as a project file
// and read by the command-line tool's reader, so it obeys the rules a host's
// timeline does.
QByteArray projectJson(int count, const QString &mediaDir)
{
    static const char *const kinds[] = {"video", "audio", "image"};
    static const char *const suffixes[] = {".mp4", ".m4a", ".png"};
    QJsonArray items;
    QJsonArray joints;
    for (int i = 0; i < count; ++i) {
        const int kind = i % 3;
        const QString url = mediaDir + QStringLiteral("/clip%1%2")
                                           .arg(i, 5, 10, QLatin1Char('0'))
                                           .arg(QLatin1String(suffixes[kind]));
        const QJsonObject properties{{QStringLiteral("url"), url},
                                     {QStringLiteral("type"), QLatin1String(kinds[kind])},
                                     {QStringLiteral("useaudio"), true},
                                     {QStringLiteral("ss"), 1.5},
                                     {QStringLiteral("t"), 6.0},
                                     {QStringLiteral("rw"), 1280},
                                     {QStringLiteral("rh"), 720},
                                     {QStringLiteral("zoom"), i % 4}};
        QJsonObject item{{QStringLiteral("properties"), properties}};
        if (i % 10 == 0)
            item.insert(QStringLiteral("effects"), itemEffects());
        items.append(item);
        if (i > 0)
            joints.append(i % 2 ? QJsonValue(transition()) : QJsonValue(QJsonValue::Null));
    }
    const QJsonObject output{{QStringLiteral("width"), 1280},
                             {QStringLiteral("height"), 720},
                             {QStringLiteral("frameRate"), 29.97}};
    const QJsonObject project{
        {QStringLiteral("output"), output},
        {QStringLiteral("items"), items},
        {QStringLiteral("joints"), joints},
        {QStringLiteral("transitions"),
         QJsonObject{{QStringLiteral("Dissolve"), QStringLiteral("Dissolve.pat")}}}};
    return QJsonDocument(project).toJson(QJsonDocument::Compact);
}

// The items whose effects the script must show: every tenth, when it is a
// video (the image and audio items' blocks have no effect pass).
int itemsWithEffects(int count)
{
    int n = 0;
    for (int i = 0; i < count; i += 10)
        n += i % 3 == 0;
    return n;
}

// A fixture that writes no effect line would time less than the figure
// says; the benchmark fails instead.
bool effectsWritten(const QString &scriptPath, int count)
{
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = script.readAll();
    const int expected = itemsWithEffects(count);
    const int crops = text.count(".Crop(");
    const int filters =
        text.count("specialeffect=5,eq=brightness=0.2:contrast=-1.1:saturation=1.8");
    if (crops == expected && filters == expected)
        return true;
    std::fprintf(stderr, "timeline %d: %d crops and %d effect filters, expected %d of each\n",
                 count, crops, filters, expected);
    return false;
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
    std::vector<std::unique_ptr<VyrmProjectFile>> projects;
    for (int size : sizes) {
        projects.push_back(std::make_unique<VyrmProjectFile>());
        if (!projects.back()->loadJson(projectJson(size, dir.path()))) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(projects.back()->errorString()));
            return 1;
        }
    }

    std::vector<std::vector<double>> times(sizes.size());
    for (int r = 0; r < rounds; ++r) {
        for (int s = 0; s < sizes.size(); ++s) {
            VyrmProjectFile &p = *projects[s];
            VyrmAVSScriptGenerator generator(&p.transParser());
            QElapsedTimer clock;
            clock.start();
            generator.generateScript(p.items(), p.joints(), nullptr, p.output(),
                                     VyrmAVSScriptGenerator::GEN_FULL,
                                     // One script per size: truncating a big script
                                     // would be charged to the next, small one.
                                     dir.filePath(QStringLiteral("timeline%1.avs").arg(s)),
                                     dir.filePath(QStringLiteral("cache")));
            times[s].push_back(clock.nsecsElapsed() / 1e9);
        }
    }
    for (int s = 0; s < sizes.size(); ++s) {
        if (!effectsWritten(dir.filePath(QStringLiteral("timeline%1.avs").arg(s)), sizes[s]))
            return 1;
    }
    for (int s = 0; s < sizes.size(); ++s) {
        std::printf("timeline %d", sizes[s]);
        for (double t : times[s])
            std::printf(" %.9f", t);
        std::printf("\n");
    }
    return 0;
}
