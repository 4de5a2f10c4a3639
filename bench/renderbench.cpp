// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Times AviSynth+ on timeline scripts of several sizes with identity sources
// (the render test's stand-ins: no decoding, tiny frames), so what is timed
// is the script's own structure: the time to open (evaluate) the script, and
// frames per second served while playing stretches of it (at the start, in
// the middle and at the end). The sizes are interleaved in each round.
// Prints per size "open ITEMS SECONDS..." and "fps ITEMS FRAMES-PER-SECOND..."
// (one value per round).
#include "vyrmavsscriptgenerator.h"
#include "vyrmprojectfile.h"

#include <avisynth_c.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kItemFrames = 50;       // 2 s at 25 fps
constexpr int kTransitionFrames = 12; // 500 ms

// Items of 2 s at the output's rate, every other joint a transition: the
// slideshow-like timeline a host writes for a long project.
QByteArray projectJson(int count)
{
    QJsonArray items;
    QJsonArray joints;
    for (int i = 0; i < count; ++i) {
        const QJsonObject properties{
            {QStringLiteral("url"), QStringLiteral("/bench/id%1_fps25-1_n100.mp4").arg(i + 1)},
            {QStringLiteral("type"), QStringLiteral("video")},
            {QStringLiteral("useaudio"), true},
            {QStringLiteral("trackid"), 1},
            {QStringLiteral("ss"), 1.0},
            {QStringLiteral("t"), 2.0}};
        items.append(QJsonObject{{QStringLiteral("properties"), properties}});
        if (i > 0) {
            const QJsonObject data{{QStringLiteral("_checkstate"), 2},
                                   {QStringLiteral("trans_pattern"), QStringLiteral("Dissolve")},
                                   {QStringLiteral("trans_length"), 500}};
            const QJsonObject transition{
                {QStringLiteral("groups"),
                 QJsonObject{
                     {QStringLiteral("Transition"), QJsonObject{{QStringLiteral("checked"), true},
                                                                {QStringLiteral("data"), data}}}}}};
            joints.append(i % 2 ? QJsonValue(transition) : QJsonValue(QJsonValue::Null));
        }
    }
    const QJsonObject output{{QStringLiteral("width"), 320},
                             {QStringLiteral("height"), 240},
                             {QStringLiteral("frameRate"), 25}};
    const QJsonObject project{
        {QStringLiteral("output"), output},
        {QStringLiteral("items"), items},
        {QStringLiteral("joints"), joints},
        {QStringLiteral("transitions"),
         QJsonObject{{QStringLiteral("Dissolve"), QStringLiteral("Dissolve.pat")}}}};
    return QJsonDocument(project).toJson(QJsonDocument::Compact);
}

// The frames the timeline has: every item's 50 frames, less one overlap
// per transition (every other joint). Allows a frame per item either way, so
// the benchmark measures scripts before and after mends of the frame rule.
bool plausibleLength(int frames, int count)
{
    const int expected = count * kItemFrames - (count / 2) * kTransitionFrames;
    return std::abs(frames - expected) <= count + kTransitionFrames * count / 2;
}

struct Measured
{
    double openSeconds = 0;
    double framesPerSecond = 0;
    bool ok = false;
};

// Opens the script and plays `window` frames at the start, the middle and
// the end; checks the frames are the stand-ins' (a source id in red).
Measured measure(const QString &script, int count, int window)
{
    Measured m;
    AVS_ScriptEnvironment *env = avs_create_script_environment(AVISYNTH_INTERFACE_VERSION);
    if (!env) {
        std::fprintf(stderr, "no AviSynth+ environment\n");
        return m;
    }
    const QByteArray path = QFile::encodeName(script);
    QElapsedTimer clock;
    clock.start();
    AVS_Value arg = avs_new_value_string(path.constData());
    AVS_Value result = avs_invoke(env, "Import", avs_new_value_array(&arg, 1), nullptr);
    m.openSeconds = clock.nsecsElapsed() / 1e9;
    if (avs_is_error(result) || !avs_is_clip(result)) {
        std::fprintf(stderr, "%d items: %s\n", count,
                     avs_is_error(result) ? avs_as_error(result) : "no clip");
        avs_release_value(result);
        avs_delete_script_environment(env);
        return m;
    }
    AVS_Clip *clip = avs_take_clip(result, env);
    avs_release_value(result);
    const AVS_VideoInfo *vi = avs_get_video_info(clip);
    m.ok = plausibleLength(vi->num_frames, count) && vi->pixel_type == AVS_CS_RGBPS;
    if (!m.ok)
        std::fprintf(stderr, "%d items: %d frames of format %x, not the timeline\n", count,
                     vi->num_frames, unsigned(vi->pixel_type));
    const int starts[] = {0, std::max(0, vi->num_frames / 2 - window / 2),
                          std::max(0, vi->num_frames - window)};
    qint64 served = 0;
    clock.restart();
    for (int start : starts) {
        for (int n = start; m.ok && n < std::min(vi->num_frames, start + window); ++n) {
            AVS_VideoFrame *f = avs_get_frame(clip, n);
            if (!f) {
                std::fprintf(stderr, "%d items, frame %d: %s\n", count, n,
                             avs_clip_get_error(clip));
                m.ok = false;
                break;
            }
            const float id = *reinterpret_cast<const float *>(avs_get_read_ptr_p(f, AVS_PLANAR_R));
            avs_release_video_frame(f);
            if (!(id >= 1 && id <= count)) {
                std::fprintf(stderr, "%d items, frame %d: no stand-in frame\n", count, n);
                m.ok = false;
            }
            ++served;
        }
    }
    m.framesPerSecond = served / (clock.nsecsElapsed() / 1e9);
    avs_release_clip(clip);
    avs_delete_script_environment(env);
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int rounds = 3;
    int window = 500;
    while (args.size() >= 2 && args.first().startsWith(QLatin1String("--"))) {
        if (args.first() == QLatin1String("--rounds"))
            rounds = std::max(1, args.at(1).toInt());
        else if (args.first() == QLatin1String("--window"))
            window = std::max(1, args.at(1).toInt());
        args = args.mid(2);
    }
    QVector<int> sizes;
    for (const QString &a : args)
        sizes.append(a.toInt());
    if (sizes.isEmpty())
        sizes = {100, 1000};

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    VyrmAVSScriptGenerator::setPatternDirectory(QStringLiteral(VYRM_RENDER_PATTERN_DIR));
    for (int s = 0; s < sizes.size(); ++s) {
        VyrmProjectFile p;
        if (!p.loadJson(projectJson(sizes[s]))) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(p.errorString()));
            return 1;
        }
        VyrmAVSScriptGenerator generator(&p.transParser());
        if (!generator.generateScript(
                p.items(), p.joints(), nullptr, p.output(), VyrmAVSScriptGenerator::GEN_FULL,
                dir.filePath(QStringLiteral("timeline%1.avs").arg(s)), dir.path()))
            return 1;
    }
    std::vector<std::vector<Measured>> m(size_t(sizes.size()));
    for (int r = 0; r < rounds; ++r) {
        for (int s = 0; s < sizes.size(); ++s) {
            m[size_t(s)].push_back(
                measure(dir.filePath(QStringLiteral("timeline%1.avs").arg(s)), sizes[s], window));
            if (!m[size_t(s)].back().ok)
                return 1;
        }
    }
    for (int s = 0; s < sizes.size(); ++s) {
        std::printf("open %d", sizes[s]);
        for (const Measured &x : m[size_t(s)])
            std::printf(" %.6f", x.openSeconds);
        std::printf("\nfps %d", sizes[s]);
        for (const Measured &x : m[size_t(s)])
            std::printf(" %.3f", x.framesPerSecond);
        std::printf("\n");
    }
    return 0;
}
