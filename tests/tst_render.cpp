// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Generated scripts rendered in AviSynth+ (the interpreter the host renders
// with) through its C API, with the stand-in sources of tests/render: every
// frame and audio sample says which source it is and where in it, so every
// frame of a render is compared with the timeline the user edited:
// - frame n shows time n/F; item i occupies [T_i, T_i + t_i), the next item
//   starts L frames (its transition) before this one ends;
// - a boundary at time T is frame ceil(T*F - 1e-6);
// - outside transitions a frame shows its item's source at ss + (n/F - T_i);
//   inside one, a blend of exactly the two items' frames at that time;
// - the audio plays the same source times (less "audiodelay") and is as long
//   as the video.
#include "testsupport.h"
#include "vyrmavsscriptgenerator.h"
#include "vyrmprojectfile.h"

#include <avisynth_c.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

enum class Kind
{
    Video,
    Image,
    Audio
};

// One timeline item and the stand-in source it opens.
struct Item
{
    Kind kind = Kind::Video;
    int id = 1;
    int fpsNum = 25;
    int fpsDen = 1;
    int frames = 250; // of the source (for an audio source: its length at fpsNum/fpsDen)
    int rate = 48000;
    int width = 32;
    int height = 24;
    bool useAudio = true;
    bool trimmed = true; // has "ss" and "t"
    double ss = 0;
    double t = 1;
    double delay = 0;
    double volume = 1;
    int transitionMs = 0;          // the joint after this item; 0 a cut
    bool croppedWatermark = false; // a crop to the middle and a watermark on it

    double sourceFps() const { return double(fpsNum) / fpsDen; }
    QString url() const
    {
        const char *ext = kind == Kind::Image ? "png" : kind == Kind::Audio ? "wav" : "mp4";
        return QStringLiteral("/vyrm/id%1_fps%2-%3_n%4_sr%5_w%6_h%7.%8")
            .arg(id)
            .arg(fpsNum)
            .arg(fpsDen)
            .arg(frames)
            .arg(rate)
            .arg(width)
            .arg(height)
            .arg(QLatin1String(ext));
    }
};

struct Timeline
{
    double fps = 25;
    int rate = 48000;
    bool halve = true;
    int headSeconds = 0;
    int tailSeconds = 0;
    std::vector<Item> items;
    // The whole timeline's audio track (id 0: none), looped and mixed in.
    int musicId = 0;
    int musicFrames = 60; // at 25 fps
    int musicRate = 44100;
    double musicDelay = 0;

    QString musicUrl() const
    {
        return QStringLiteral("/vyrm/id%1_fps25-1_n%2_sr%3.mp3")
            .arg(musicId)
            .arg(musicFrames)
            .arg(musicRate);
    }
};

constexpr int kHeadId = 900;
constexpr int kTailId = 901;

QJsonObject projectJson(const Timeline &tl)
{
    QJsonObject output{{QStringLiteral("width"), 32},
                       {QStringLiteral("height"), 24},
                       {QStringLiteral("frameRate"), tl.fps},
                       {QStringLiteral("channels"), 2},
                       {QStringLiteral("samplesPerSec"), tl.rate},
                       {QStringLiteral("halveTransitions"), tl.halve}};
    if (tl.headSeconds > 0) {
        output.insert(QStringLiteral("headImage"),
                      QStringLiteral("/vyrm/id%1_fps25-1_n1.png").arg(kHeadId));
        output.insert(QStringLiteral("headSeconds"), tl.headSeconds);
    }
    if (tl.tailSeconds > 0) {
        output.insert(QStringLiteral("tailImage"),
                      QStringLiteral("/vyrm/id%1_fps25-1_n1.png").arg(kTailId));
        output.insert(QStringLiteral("tailSeconds"), tl.tailSeconds);
    }
    QJsonArray items;
    QJsonArray joints;
    for (size_t i = 0; i < tl.items.size(); ++i) {
        const Item &it = tl.items[i];
        const char *type = it.kind == Kind::Image   ? "image"
                           : it.kind == Kind::Audio ? "audio"
                                                    : "video";
        QJsonObject p{{QStringLiteral("url"), it.url()},
                      {QStringLiteral("type"), QLatin1String(type)}};
        if (it.kind == Kind::Video && it.useAudio) {
            p.insert(QStringLiteral("useaudio"), true);
            p.insert(QStringLiteral("trackid"), 1);
            if (it.delay != 0)
                p.insert(QStringLiteral("audiodelay"), it.delay);
            if (it.volume != 1)
                p.insert(QStringLiteral("audiovolume"), QString::number(it.volume));
        }
        if (it.trimmed) {
            p.insert(QStringLiteral("ss"), it.ss);
            p.insert(QStringLiteral("t"), it.t);
        }
        QJsonObject item{{QStringLiteral("properties"), p}};
        if (it.croppedWatermark) {
            p.insert(QStringLiteral("rw"), it.width);
            p.insert(QStringLiteral("rh"), it.height);
            item.insert(QStringLiteral("properties"), p);
            const QJsonObject crop{{QStringLiteral("crop_left"), it.width / 8},
                                   {QStringLiteral("crop_top"), it.height / 8},
                                   {QStringLiteral("crop_width"), it.width / 2},
                                   {QStringLiteral("crop_height"), it.height / 2}};
            const QJsonObject mark{{QStringLiteral("kind"), QStringLiteral("text")},
                                   {QStringLiteral("text"), QStringLiteral("Demo")},
                                   {QStringLiteral("x"), 0.05},
                                   {QStringLiteral("y"), 0.85},
                                   {QStringLiteral("opacity"), 0.6}};
            item.insert(
                QStringLiteral("effects"),
                QJsonObject{{QStringLiteral("groups"),
                             QJsonObject{{QStringLiteral("Crop"),
                                          QJsonObject{{QStringLiteral("checked"), true},
                                                      {QStringLiteral("data"), crop}}},
                                         {QStringLiteral("Watermark"),
                                          QJsonObject{{QStringLiteral("checked"), true},
                                                      {QStringLiteral("items"),
                                                       QJsonArray{QJsonObject{
                                                           {QStringLiteral("checked"), true},
                                                           {QStringLiteral("data"), mark}}}}}}}}});
        }
        items.append(item);
        if (i + 1 < tl.items.size()) {
            if (it.transitionMs > 0)
                joints.append(transitionJson(it.transitionMs));
            else
                joints.append(QJsonValue());
        }
    }
    QJsonObject project{
        {QStringLiteral("output"), output},
        {QStringLiteral("items"), items},
        {QStringLiteral("joints"), joints},
        {QStringLiteral("transitions"),
         QJsonObject{{QStringLiteral("Dissolve"), QStringLiteral("Dissolve.pat")}}}};
    if (tl.musicId > 0) {
        const QJsonObject track{
            {QStringLiteral("checked"), true},
            {QStringLiteral("data"), QJsonObject{{QStringLiteral("fordub"), true},
                                                 {QStringLiteral("audio_url"), tl.musicUrl()},
                                                 {QStringLiteral("trackid"), 1},
                                                 {QStringLiteral("delay"), tl.musicDelay},
                                                 {QStringLiteral("play_loop"), true}}}};
        project.insert(
            QStringLiteral("final"),
            QJsonObject{
                {QStringLiteral("groups"),
                 QJsonObject{{QStringLiteral("Audio"),
                              QJsonObject{{QStringLiteral("checked"), true},
                                          {QStringLiteral("items"), QJsonArray{track}}}}}}});
    }
    return project;
}

// The first output frame at or after time seconds.
int frameAt(double seconds, double fps)
{
    return int(std::ceil(seconds * fps - 1e-6));
}

// What one component of a frame shows: a source id, its frame with the
// source frames a rate conversion may show instead (a blend of the
// neighbours: one before; a switch: any frame within the output frame's
// time, so up to in/out rate after), its weight (1 a picture, 0 nothing:
// the blank video of an audio item).
struct Shown
{
    int id = 0;
    double position = 0;
    double tolerance = 0;
    double ahead = 0;
    double weight = 0;
    QString what;
};

// Where an item lies in the output and what it shows.
struct Placed
{
    double start = 0;  // T_i, seconds
    double length = 0; // t_i, seconds
    int first = 0;     // N(T_i)
    int frames = 0;    // M_i
    int overlapBefore = 0;
    int overlapAfter = 0;
};

struct Expected
{
    int frames = 0;
    // Per output frame: one component, or two for a transition (clip1, clip2).
    std::vector<std::vector<Shown>> shown;
    struct AudioCheck
    {
        int frame = 0;
        int id = 0; // 0: silence
        double time = 0;
        double volume = 1;
        QString what;
        int musicId = 0; // the whole timeline's track mixed in (0: silent there)
        double musicTime = 0;
        // Inside a transition: the sound of the next item too, and the share
        // of it the cross-fade has reached (negative: no cross-fade here).
        double fade = -1;
        int fadeFrames = 0;
        int id2 = 0;
        double time2 = 0;
        double volume2 = 1;
    };
    std::vector<AudioCheck> audio;
    int lastOverlapFirst = -1; // the last transition's frames in the full timeline
    int lastOverlapFrames = 0;
};

// The rate-converted whole source, in output frames (the core rounds half up).
int wholeFrames(const Item &it, double fps)
{
    return int(std::floor(it.frames * fps / it.sourceFps() + 0.5));
}

Shown itemFrame(const Item &it, const Placed &pl, int n, double fps, int index)
{
    Shown s;
    s.what = QStringLiteral("item %1").arg(index);
    if (it.kind == Kind::Audio)
        return s; // blank picture
    s.id = it.id;
    s.weight = 1;
    if (it.kind == Kind::Image)
        return s;
    const double ss = it.trimmed ? it.ss : 0;
    const int j = int(std::floor((ss + n / fps - pl.start) * fps + 1e-6));
    if (std::fabs(it.sourceFps() - fps) < 1e-9) {
        s.position = j;
    } else {
        s.position = j * it.sourceFps() / fps;
        s.tolerance = 1.0 + 1e-3;
        s.ahead = std::max(1.0, it.sourceFps() / fps) + 1e-3;
    }
    return s;
}

// The sound item it plays beside output frame f: its source id (0 silence),
// the time of the video frame shown (its whole frame of the rate-converted
// source) less the delay, and its volume; false where that is within margin
// seconds of the source's sound's start or end (the delay's silence, or
// where resampling smears the edge).
bool soundOf(const Item &it, const Placed &p, int f, double F, int *id, double *time,
             double *volume, double margin)
{
    const double ss = it.trimmed ? it.ss : 0;
    const double shown = std::floor((ss + f / F - p.start) * F + 1e-6);
    *time = (shown + 0.5) / F - (it.kind == Kind::Video ? it.delay : 0);
    *id = 0;
    *volume = 1;
    if (it.kind == Kind::Audio || (it.kind == Kind::Video && it.useAudio)) {
        *id = it.id;
        *volume = it.kind == Kind::Video ? it.volume : 1;
        return *time >= margin && *time <= it.frames / it.sourceFps() - margin;
    }
    *time = 0;
    return true;
}

Expected expect(const Timeline &tl)
{
    Expected e;
    const double F = tl.fps;
    const int n = int(tl.items.size());
    std::vector<Placed> pl(size_t(n) + 0);
    double T = tl.headSeconds;
    // Lengths first: an item's frame count does not depend on the overlaps
    // before it (they are whole frames).
    for (int i = 0; i < n; ++i) {
        const Item &it = tl.items[size_t(i)];
        pl[size_t(i)].length = it.trimmed ? it.t : wholeFrames(it, F) / F;
        pl[size_t(i)].frames = frameAt(T + pl[size_t(i)].length, F) - frameAt(T, F);
        T += pl[size_t(i)].length;
    }
    T = tl.headSeconds;
    for (int i = 0; i < n; ++i) {
        Placed &p = pl[size_t(i)];
        p.start = T;
        p.first = frameAt(T, F);
        if (i + 1 < n) {
            int L = int(std::trunc(tl.items[size_t(i)].transitionMs * F / 1000.0));
            if (tl.halve)
                L = std::min({L, p.frames / 2, pl[size_t(i) + 1].frames / 2});
            p.overlapAfter = L;
            pl[size_t(i) + 1].overlapBefore = L;
        }
        T = T + p.length - p.overlapAfter / F;
    }
    const int headFrames = tl.headSeconds > 0 ? frameAt(tl.headSeconds, F) : 0;
    const int end = n ? pl.back().first + pl.back().frames : headFrames;
    const int tailFrames = tl.tailSeconds > 0 ? frameAt(tl.tailSeconds, F) : 0;
    e.frames = end + tailFrames;
    e.shown.assign(size_t(e.frames), {});
    Shown head;
    head.id = kHeadId;
    head.weight = 1;
    head.what = QStringLiteral("head image");
    for (int f = 0; f < headFrames && f < e.frames; ++f)
        e.shown[size_t(f)] = {head};
    Shown tail = head;
    tail.id = kTailId;
    tail.what = QStringLiteral("tail image");
    for (int f = end; f < e.frames; ++f)
        e.shown[size_t(f)] = {tail};
    for (int i = 0; i < n; ++i) {
        const Item &it = tl.items[size_t(i)];
        const Placed &p = pl[size_t(i)];
        for (int f = p.first; f < p.first + p.frames && f < e.frames; ++f) {
            const bool inOverlapBefore = f < p.first + p.overlapBefore;
            Shown s = itemFrame(it, p, f, F, i);
            if (inOverlapBefore)
                e.shown[size_t(f)].push_back(s); // clip2 after clip1
            else
                e.shown[size_t(f)] = {s};
        }
        if (p.overlapAfter > 0) {
            e.lastOverlapFirst = p.first + p.frames - p.overlapAfter;
            e.lastOverlapFrames = p.overlapAfter;
        }
        // Audio: half a frame into every frame of the part that is this
        // item's alone, but its first and last (where a join's resampling
        // may ring); the middle one of a part of one or two frames.
        const int solidFirst = p.first + p.overlapBefore;
        const int solidEnd = p.first + p.frames - p.overlapAfter;
        std::vector<int> at;
        for (int f = solidFirst + 1; f < solidEnd - 1; ++f)
            at.push_back(f);
        if (at.empty() && solidEnd > solidFirst)
            at = {(solidFirst + solidEnd) / 2};
        for (int f : at) {
            Expected::AudioCheck a;
            a.frame = f;
            a.what = QStringLiteral("item %1").arg(i);
            if (!soundOf(it, p, f, F, &a.id, &a.time, &a.volume, 1.0 / F))
                continue;
            if (tl.musicId > 0) {
                // Looped with its delay: silence, then the track, again
                // and again.
                const double period = tl.musicFrames / 25.0 + tl.musicDelay;
                const double u = std::fmod((f + 0.5) / F, period);
                if (u < tl.musicDelay + 1.0 / F || u > period - 1.0 / F)
                    continue; // near a loop's seam
                a.musicId = tl.musicId;
                a.musicTime = u - tl.musicDelay;
            }
            e.audio.push_back(a);
        }
    }
    // Inside a transition the two sounds cross-fade over exactly its frames
    // (not over the uncapped length, not a frame more): the next item's share
    // grows from 0 to 1 across them.
    for (int i = 0; i + 1 < n && tl.musicId == 0; ++i) {
        const int L = pl[size_t(i)].overlapAfter;
        for (int m = 1; m < L - 1; ++m) {
            Expected::AudioCheck a;
            a.frame = pl[size_t(i) + 1].first + m;
            a.what = QStringLiteral("transition %1 to %2").arg(i).arg(i + 1);
            a.fade = (m + 0.5) / L;
            a.fadeFrames = L;
            if (!soundOf(tl.items[size_t(i)], pl[size_t(i)], a.frame, F, &a.id, &a.time, &a.volume,
                         3.0 / F) ||
                !soundOf(tl.items[size_t(i) + 1], pl[size_t(i) + 1], a.frame, F, &a.id2, &a.time2,
                         &a.volume2, 3.0 / F) ||
                (a.id == 0 && a.id2 == 0))
                continue;
            e.audio.push_back(a);
        }
    }
    return e;
}

// A script evaluated in a fresh AviSynth+ environment.
class Render
{
public:
    // A script without the standard header's import (the host's plug-ins
    // loaded already) gets it first when preload is set.
    explicit Render(const QString &script, bool preload = false)
    {
        env = avs_create_script_environment(AVISYNTH_INTERFACE_VERSION);
        if (!env) {
            error = QStringLiteral("no AviSynth+ environment");
            return;
        }
        if (preload) {
            AVS_Value header = avs_new_value_string(VYRM_RENDER_PATTERN_DIR "/StandardHeader.pat");
            AVS_Value loaded = avs_invoke(env, "Import", avs_new_value_array(&header, 1), nullptr);
            if (avs_is_error(loaded))
                error = QString::fromUtf8(avs_as_error(loaded));
            avs_release_value(loaded);
            if (!error.isEmpty())
                return;
        }
        const QByteArray path = QFile::encodeName(script);
        AVS_Value arg = avs_new_value_string(path.constData());
        AVS_Value result = avs_invoke(env, "Import", avs_new_value_array(&arg, 1), nullptr);
        if (avs_is_error(result)) {
            error = QString::fromUtf8(avs_as_error(result));
        } else if (!avs_is_clip(result)) {
            error = QStringLiteral("the script returns no clip");
        } else {
            clip = avs_take_clip(result, env);
            vi = avs_get_video_info(clip);
        }
        avs_release_value(result);
    }
    ~Render()
    {
        if (clip)
            avs_release_clip(clip);
        if (env)
            avs_delete_script_environment(env);
    }
    Render(const Render &) = delete;
    Render &operator=(const Render &) = delete;

    // (id, position, weight) of frame n; false with error on a failure.
    bool frame(int n, float *v)
    {
        AVS_VideoFrame *f = avs_get_frame(clip, n);
        if (!f) {
            const char *why = avs_clip_get_error(clip);
            error = QStringLiteral("frame %1: %2").arg(n).arg(QString::fromUtf8(why ? why : "?"));
            return false;
        }
        const int planes[3] = {AVS_PLANAR_R, AVS_PLANAR_G, AVS_PLANAR_B};
        for (int p = 0; p < 3; ++p) {
            const BYTE *row = avs_get_read_ptr_p(f, planes[p]) +
                              size_t(avs_get_pitch_p(f, planes[p])) * size_t(vi->height / 2);
            v[p] = reinterpret_cast<const float *>(row)[vi->width / 2];
        }
        avs_release_video_frame(f);
        return true;
    }

    // The two channels at sample s as the stand-ins wrote them: source time
    // in seconds and source id (the sum of them where sounds are mixed).
    bool audio(qint64 s, double *v)
    {
        std::vector<qint32> buf(size_t(vi->nchannels) + 1, 0);
        if (avs_get_audio(clip, buf.data(), s, 1) != 0) {
            error = QStringLiteral("audio at %1 failed").arg(s);
            return false;
        }
        const auto sample = [&](int c) -> double {
            if (c >= vi->nchannels)
                return 0;
            switch (vi->sample_type) {
            case AVS_SAMPLE_FLOAT:
                return reinterpret_cast<const float *>(buf.data())[c];
            case AVS_SAMPLE_INT32:
                return buf[size_t(c)] / 2147483648.0;
            case AVS_SAMPLE_INT16:
                return reinterpret_cast<const qint16 *>(buf.data())[c] / 32768.0;
            default:
                return std::nan("");
            }
        };
        // The scales of tests/render/vyrmrenderplugin.c.
        v[0] = sample(0) * 256.0;
        v[1] = sample(1) * 4096.0;
        return true;
    }

    QString error;
    AVS_ScriptEnvironment *env = nullptr;
    AVS_Clip *clip = nullptr;
    const AVS_VideoInfo *vi = nullptr;
};

QString describe(const std::vector<Shown> &parts)
{
    QStringList out;
    for (const Shown &s : parts)
        out << QStringLiteral("%1 (source %2 frame %3%4)")
                   .arg(s.what)
                   .arg(s.id)
                   .arg(s.position)
                   .arg(s.tolerance > 0 ? QStringLiteral(" -%1 +%2").arg(s.tolerance).arg(s.ahead)
                                        : QString());
    return out.join(QStringLiteral(" blended with "));
}

// Why frame value v is not what parts say, or empty when it is.
QString mismatch(const std::vector<Shown> &parts, const float *v)
{
    constexpr double eps = 2e-3;
    if (parts.empty())
        return QStringLiteral("no frame expected");
    if (parts.size() == 1) {
        const Shown &s = parts[0];
        if (std::fabs(v[0] - s.id) > eps || std::fabs(v[2] - s.weight) > eps ||
            v[1] < s.position - s.tolerance - eps || v[1] > s.position + s.ahead + eps)
            return QStringLiteral("not a frame of %1").arg(s.what);
        return QString();
    }
    const Shown &a = parts[0];
    const Shown &b = parts[1];
    double w = 0;
    if (a.id != b.id)
        w = (v[0] - a.id) / double(b.id - a.id);
    else if (a.weight != b.weight)
        w = (v[2] - a.weight) / (b.weight - a.weight);
    if (w < -eps || w > 1 + eps)
        return QStringLiteral("no blend of the two (weight %1)").arg(w);
    const double weight = (1 - w) * a.weight + w * b.weight;
    const double position = (1 - w) * a.position * a.weight + w * b.position * b.weight;
    const double below = (1 - w) * a.tolerance + w * b.tolerance;
    const double ahead = (1 - w) * a.ahead + w * b.ahead;
    if (std::fabs(v[2] - weight) > eps || v[1] < position - below - 2 * eps ||
        v[1] > position + ahead + 2 * eps)
        return QStringLiteral("a blend (weight %1) of other frames").arg(w);
    return QString();
}

enum class Script
{
    Timeline,
    Segment
};

} // namespace

class TestRender : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir work;
    int renderedItems = 0;
    qint64 renderedFrames = 0;
    double renderedSeconds = 0;
    qint64 audioChecks = 0;
    double worstAudioFrames = 0; // the largest audio offset seen, in output frames
    double worstFade = 0;        // the largest cross-fade gain off the overlap's, in its frames

    // Writes the script of tl of kind type; for a segment, of item 0 with
    // head and tail ms.
    bool write(const Timeline &tl, VyrmAVSScriptGenerator::GEN_TYPE type, const QString &path,
               Script what = Script::Timeline, double headMs = 0, double tailMs = 0)
    {
        VyrmProjectFile project;
        if (!project.loadJson(QJsonDocument(projectJson(tl)).toJson())) {
            qWarning("%s", qPrintable(project.errorString()));
            return false;
        }
        VyrmAVSScriptGenerator generator(&project.transParser());
        if (what == Script::Segment)
            return generator.generateScript(project.items()[0], headMs, tailMs, project.output(),
                                            type, path, work.path());
        return generator.generateScript(project.items(), project.joints(), project.finalModel(),
                                        project.output(), type, path, work.path());
    }

    // Renders the script at path, compares every frame and the audio with e;
    // a failure names the first wrong frame.
    void check(const QString &path, const Expected &e, int items, double fps, int rate,
               bool checkAudio)
    {
        QElapsedTimer timer;
        timer.start();
        Render r(path);
        QVERIFY2(r.error.isEmpty(),
                 qPrintable(QStringLiteral("the script does not evaluate: ") + r.error));
        QVERIFY2(r.vi->pixel_type == AVS_CS_RGBPS,
                 qPrintable(QStringLiteral("output format %1").arg(r.vi->pixel_type, 0, 16)));
        // The first wrong frame tells more than a wrong length: frames first.
        const int frames = std::min(r.vi->num_frames, e.frames);
        for (int n = 0; n < frames; ++n) {
            float v[3] = {0, 0, 0};
            QVERIFY2(r.frame(n, v), qPrintable(r.error));
            const QString why = mismatch(e.shown[size_t(n)], v);
            if (!why.isEmpty())
                QFAIL(qPrintable(QStringLiteral("frame %1 of %2: %3: expected %4, got id %5 "
                                                "frame %6 weight %7")
                                     .arg(n)
                                     .arg(frames)
                                     .arg(why)
                                     .arg(describe(e.shown[size_t(n)]))
                                     .arg(v[0])
                                     .arg(v[1])
                                     .arg(v[2])));
        }
        QVERIFY2(r.vi->num_frames == e.frames,
                 qPrintable(QStringLiteral("%1 frames, the timeline has %2")
                                .arg(r.vi->num_frames)
                                .arg(e.frames)));
        QCOMPARE(r.vi->audio_samples_per_second, rate);
        const double samplesPerFrame = rate / fps;
        const double videoSamples = r.vi->num_frames * samplesPerFrame;
        QVERIFY2(std::fabs(double(r.vi->num_audio_samples) - videoSamples) <= samplesPerFrame,
                 qPrintable(QStringLiteral("audio of %1 frames, video of %2")
                                .arg(r.vi->num_audio_samples / samplesPerFrame)
                                .arg(r.vi->num_frames)));
        if (checkAudio) {
            for (const Expected::AudioCheck &a : e.audio) {
                double v[2] = {0, 0};
                const qint64 s = qint64(std::floor((a.frame + 0.5) * samplesPerFrame));
                QVERIFY2(r.audio(s, v), qPrintable(r.error));
                if (a.fade >= 0) {
                    // The gains of the two sounds: from the id channel alone
                    // when one side is silent, else from both channels.
                    const double x1 = a.volume * a.id, y1 = a.volume * a.time;
                    const double x2 = a.volume2 * a.id2, y2 = a.volume2 * a.time2;
                    double g1 = 0, g2 = 0;
                    if (a.id2 == 0) {
                        g1 = v[1] / x1;
                        g2 = a.fade;
                    } else if (a.id == 0) {
                        g1 = 1 - a.fade;
                        g2 = v[1] / x2;
                    } else {
                        const double det = x1 * y2 - x2 * y1;
                        g1 = (v[1] * y2 - x2 * v[0]) / det;
                        g2 = (x1 * v[0] - v[1] * y1) / det;
                    }
                    ++audioChecks;
                    worstFade = std::max({worstFade, std::fabs(g1 - (1 - a.fade)) * a.fadeFrames,
                                          std::fabs(g2 - a.fade) * a.fadeFrames});
                    // Half a frame: FadeIn0/FadeOut0 ramp by whole frames.
                    const double slack = 0.5 / a.fadeFrames + 0.005;
                    if (std::fabs(g1 - (1 - a.fade)) > slack || std::fabs(g2 - a.fade) > slack)
                        QFAIL(qPrintable(
                            QStringLiteral("audio at frame %1 (%2, a cross-fade over %3 frames): "
                                           "expected source %4 at %5 s with gain %6 and source "
                                           "%7 at %8 s with gain %9, got gains %10 and %11")
                                .arg(a.frame)
                                .arg(a.what)
                                .arg(a.fadeFrames)
                                .arg(a.id)
                                .arg(a.time)
                                .arg(1 - a.fade)
                                .arg(a.id2)
                                .arg(a.time2)
                                .arg(a.fade)
                                .arg(g1)
                                .arg(g2)));
                    continue;
                }
                // Less the whole timeline's track, mixed in at full volume
                // (and then as far off as the item may be).
                const double id = (v[1] - a.musicId) / a.volume;
                const double time = (v[0] - a.musicTime) / a.volume;
                const double slack = (a.musicId ? 2.0 : 1.0) / fps;
                const bool ok =
                    a.id == 0 ? std::fabs(id) < 1e-3 && std::fabs(time) <= slack
                              : std::fabs(id - a.id) < 0.02 && std::fabs(time - a.time) <= slack;
                ++audioChecks;
                if (a.id != 0)
                    worstAudioFrames = std::max(worstAudioFrames, std::fabs(time - a.time) * fps);
                if (!ok)
                    QFAIL(qPrintable(QStringLiteral("audio at frame %1 (%2): expected source %3 "
                                                    "at %4 s, got source %5 at %6 s")
                                         .arg(a.frame)
                                         .arg(a.what)
                                         .arg(a.id)
                                         .arg(a.time)
                                         .arg(id)
                                         .arg(time)));
            }
        }
        renderedItems += items;
        renderedFrames += frames;
        renderedSeconds += frames / fps;
        qInfo("rendered %d items: %d frames (%.1f s of video) and %lld audio samples in %lld ms",
              items, frames, frames / fps, static_cast<long long>(r.vi->num_audio_samples),
              static_cast<long long>(timer.elapsed()));
    }

    void renderTimeline(const Timeline &tl, VyrmAVSScriptGenerator::GEN_TYPE type)
    {
        const QString path = work.filePath(QStringLiteral("timeline.avs"));
        QVERIFY(write(tl, type, path));
        Expected e = expect(tl);
        const bool lastOnly = type == VyrmAVSScriptGenerator::GEN_TRANSITION ||
                              type == VyrmAVSScriptGenerator::GEN_TRANSITION_PLAIN;
        if (lastOnly) {
            // Only the last transition: exactly its frames.
            QVERIFY2(e.lastOverlapFrames > 0, "the fixture has no transition");
            Expected last;
            last.frames = e.lastOverlapFrames;
            last.shown.assign(e.shown.begin() + e.lastOverlapFirst,
                              e.shown.begin() + e.lastOverlapFirst + e.lastOverlapFrames);
            e = last;
        }
        check(path, e, int(tl.items.size()), tl.fps, tl.rate, !lastOnly);
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void timeline_data();
    void timeline();
    void scriptKinds_data();
    void scriptKinds();
    void segment_data();
    void segment();
    void refusedSegment_data();
    void refusedSegment();
    void audioEffect_data();
    void audioEffect();
    void randomTimeline_data();
    void randomTimeline();
    void example();
};

void TestRender::initTestCase()
{
    QVERIFY(work.isValid());
    VyrmAVSScriptGenerator::setPatternDirectory(QStringLiteral(VYRM_RENDER_PATTERN_DIR));
    QVERIFY2(QFile::exists(QStringLiteral(VYRM_RENDER_PATTERN_DIR "/StandardHeader.pat")),
             "no render pattern folder (build the renderpatterns target)");
}

void TestRender::cleanupTestCase()
{
    qInfo("AviSynth+ rendered %d items in all: %lld frames, %.1f s of video; %lld audio checks, "
          "the audio at most %.3f frames from the video, cross-fades at most %.3f frames off",
          renderedItems, static_cast<long long>(renderedFrames), renderedSeconds,
          static_cast<long long>(audioChecks), worstAudioFrames, worstFade);
}

namespace {

Item video(int id, double ss, double t, int fpsNum = 25, int fpsDen = 1)
{
    Item it;
    it.id = id;
    it.fpsNum = fpsNum;
    it.fpsDen = fpsDen;
    it.ss = ss;
    it.t = t;
    it.frames = int(std::ceil((ss + t + 1) * it.sourceFps()));
    return it;
}

Item whole(int id, int frames, int fpsNum = 25, int fpsDen = 1)
{
    Item it;
    it.id = id;
    it.fpsNum = fpsNum;
    it.fpsDen = fpsDen;
    it.frames = frames;
    it.trimmed = false;
    return it;
}

Item image(int id, double t)
{
    Item it;
    it.kind = Kind::Image;
    it.id = id;
    it.frames = 1;
    it.t = t;
    it.useAudio = false;
    return it;
}

Item audioItem(int id, double ss, double t, int rate = 48000)
{
    Item it;
    it.kind = Kind::Audio;
    it.id = id;
    it.ss = ss;
    it.t = t;
    it.rate = rate;
    it.frames = int(std::ceil((ss + t + 1) * 25));
    return it;
}

Item withTransition(Item it, int ms)
{
    it.transitionMs = ms;
    return it;
}

} // namespace

Q_DECLARE_METATYPE(Timeline)

void TestRender::timeline_data()
{
    QTest::addColumn<Timeline>("tl");
    Timeline t;
    // Trims end at the out-point: no flash frame of what follows it.
    t.items = {video(1, 1, 2), video(2, 0.5, 1.5), video(3, 2, 1)};
    QTest::newRow("cuts end at the out-point") << t;
    // A transition shows each frame once: clip1 and clip2 are exactly the
    // overlap.
    t.items = {withTransition(video(1, 1, 2), 1000), video(2, 0, 2)};
    QTest::newRow("transition without repeated frames") << t;
    // A cut after a transition neither replays the frames the transition
    // showed nor drops the next item's first frames.
    t.items = {withTransition(video(1, 1, 2), 1000), video(2, 0, 2), video(3, 0.5, 1.5),
               withTransition(video(4, 0, 2), 500), video(5, 0, 2)};
    QTest::newRow("cut after a transition") << t;
    // The halving guards cap the overlap, and the audio cross-fade with it;
    // later items stay in sync.
    t.items = {withTransition(video(1, 0, 3), 1500), withTransition(video(2, 0, 1), 1500),
               video(3, 0, 2), video(4, 0, 2)};
    QTest::newRow("capped transition keeps the audio in sync") << t;
    t.halve = false;
    t.items = {withTransition(video(1, 0, 2), 1000), withTransition(video(2, 0, 2), 1000),
               video(3, 0, 2)};
    QTest::newRow("transitions without halving") << t;
    t.halve = true;
    // A small high-rate source converted to a low output rate.
    Item fast = video(1, 0.5, 1.5, 50);
    fast.width = 160;
    fast.height = 120;
    t.items = {fast, video(2, 0, 1, 60000, 1001)};
    QTest::newRow("small 50 fps source into 25 fps") << t;
    // Too few lines for any zone: frames are picked, not blended.
    Item thin = video(1, 0.3, 1.7, 60000, 1001);
    thin.height = 4;
    t.items = {withTransition(thin, 400), video(2, 0, 1)};
    QTest::newRow("4-line 59.94 fps source into 25 fps") << t;
    // Fractional times at a fractional rate: boundaries from the timeline's
    // times, never accumulating.
    t.fps = 29.97;
    t.items = {video(1, 0.37, 1.23, 30000, 1001), withTransition(video(2, 1.01, 0.77, 25), 700),
               video(3, 0.5, 1.11, 24000, 1001), video(4, 0.13, 0.53, 30000, 1001)};
    QTest::newRow("fractional ss and t at 29.97") << t;
    t.fps = 25;
    // Whole sources, images and audio items with head and tail images.
    Item delayed = whole(2, 40);
    delayed.delay = 0.2;
    delayed.volume = 1.5;
    t.items = {withTransition(image(1, 2), 500), delayed,
               withTransition(whole(3, 37, 30000, 1001), 400), audioItem(4, 0.5, 1.5, 44100),
               image(5, 1)};
    t.headSeconds = 2;
    t.tailSeconds = 1;
    QTest::newRow("whole sources, images, audio items, head and tail") << t;
    t.headSeconds = 0;
    t.tailSeconds = 0;
    Item quiet = video(1, 0.2, 1.6);
    quiet.rate = 44100;
    quiet.fpsNum = 24000;
    quiet.fpsDen = 1001;
    t.items = {quiet, withTransition(audioItem(2, 0.1, 1.2, 44100), 600), video(3, 0, 1)};
    QTest::newRow("44.1 kHz sources and an audio item in a transition") << t;
    // The whole timeline's audio track, looped under the items' own sound.
    t.items = {withTransition(video(1, 1, 2), 1000), video(2, 0, 3), image(3, 1.5),
               video(4, 0.5, 2)};
    t.musicId = 50;
    t.musicDelay = 0.5;
    QTest::newRow("whole-timeline audio track") << t;
    t.musicId = 0;
    // A watermark drawn for a cropped item lands on the cropped picture
    // (the stand-in overlay refuses a picture of another size).
    Item marked = video(1, 1, 2);
    marked.width = 64;
    marked.height = 48;
    marked.croppedWatermark = true;
    t.items = {withTransition(marked, 600), video(2, 0, 1.5)};
    QTest::newRow("watermark on a cropped item") << t;
    // A transition longer than both items: the guards cap it at half of each.
    t.items = {withTransition(video(1, 0, 1), 3000), withTransition(video(2, 0, 0.8), 3000),
               video(3, 0, 1.2)};
    QTest::newRow("transition longer than both items") << t;
}

void TestRender::timeline()
{
    QFETCH(Timeline, tl);
    renderTimeline(tl, VyrmAVSScriptGenerator::GEN_FULL);
}

void TestRender::scriptKinds_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("full") << int(VyrmAVSScriptGenerator::GEN_FULL);
    QTest::newRow("transition") << int(VyrmAVSScriptGenerator::GEN_TRANSITION);
    QTest::newRow("transition-plain") << int(VyrmAVSScriptGenerator::GEN_TRANSITION_PLAIN);
    QTest::newRow("plain") << int(VyrmAVSScriptGenerator::GEN_PLAIN);
    QTest::newRow("item-effects") << int(VyrmAVSScriptGenerator::GEN_ITEM_EFFECTS);
}

void TestRender::scriptKinds()
{
    QFETCH(int, type);
    Timeline t;
    t.items = {withTransition(video(1, 0.5, 2), 800), video(2, 0, 1.5),
               withTransition(video(3, 1, 2, 30000, 1001), 1000), video(4, 0.2, 1.8)};
    renderTimeline(t, VyrmAVSScriptGenerator::GEN_TYPE(type));
}

void TestRender::segment_data()
{
    QTest::addColumn<Timeline>("tl");
    QTest::addColumn<double>("headMs");
    QTest::addColumn<double>("tailMs");
    Timeline t;
    t.items = {video(1, 1, 2)};
    QTest::newRow("whole used part") << t << 0.0 << 0.0;
    QTest::newRow("head and tail") << t << 500.0 << 250.0;
    t.fps = 29.97;
    t.items = {video(1, 0.37, 2.11, 30000, 1001)};
    QTest::newRow("fractional at 29.97") << t << 130.0 << 410.0;
    t.fps = 25;
    t.items = {whole(1, 60)};
    QTest::newRow("item without t, less its tail") << t << 400.0 << 600.0;
    t.items = {video(1, 1, 2)};
    t.tailSeconds = 1;
    t.headSeconds = 1;
    QTest::newRow("with head and tail images") << t << 200.0 << 300.0;
}

void TestRender::segment()
{
    QFETCH(Timeline, tl);
    QFETCH(double, headMs);
    QFETCH(double, tailMs);
    const QString path = work.filePath(QStringLiteral("segment.avs"));
    QVERIFY(write(tl, VyrmAVSScriptGenerator::GEN_FULL, path, Script::Segment, headMs, tailMs));
    // The stretch as an item of its own.
    Timeline stretch = tl;
    Item &it = stretch.items[0];
    const double length = it.trimmed ? it.t : wholeFrames(it, tl.fps) / tl.fps;
    it.ss = (it.trimmed ? it.ss : 0) + headMs / 1000;
    it.t = length - headMs / 1000 - tailMs / 1000;
    it.trimmed = true;
    // A segment opens a video without its audio track: silence.
    it.useAudio = false;
    check(path, expect(stretch), 1, tl.fps, tl.rate, true);
}

void TestRender::refusedSegment_data()
{
    QTest::addColumn<Timeline>("tl");
    QTest::addColumn<double>("headMs");
    QTest::addColumn<double>("tailMs");
    Timeline t;
    t.items = {video(1, 1, 2)};
    QTest::newRow("tail longer than the item") << t << 0.0 << 2500.0;
    QTest::newRow("head and tail over its length") << t << 1500.0 << 1500.0;
    QTest::newRow("all of it left out") << t << 1000.0 << 1000.0;
    QTest::newRow("negative head") << t << -500.0 << 0.0;
    QTest::newRow("negative tail") << t << 0.0 << -500.0;
    QTest::newRow("past the int range") << t << 99999999999.0 << 0.0;
    t.items = {whole(1, 50)};
    QTest::newRow("without t: head past the end") << t << 3000.0 << 0.0;
    QTest::newRow("without t: tail past the start") << t << 0.0 << 3000.0;
}

void TestRender::refusedSegment()
{
    QFETCH(Timeline, tl);
    QFETCH(double, headMs);
    QFETCH(double, tailMs);
    TestTmpDir::clearLogs();
    const QString path = work.filePath(QStringLiteral("refused.avs"));
    QFile::remove(path);
    if (!write(tl, VyrmAVSScriptGenerator::GEN_FULL, path, Script::Segment, headMs, tailMs)) {
        QVERIFY2(!TestTmpDir::takeLog().isEmpty(), "the refusal left no log entry");
        return;
    }
    // Without "t" the stretch depends on the source's length, which only the
    // script knows: it must then refuse to play.
    QVERIFY2(!tl.items[0].trimmed, "a stretch that is not there was written");
    Render r(path);
    QVERIFY2(!r.error.isEmpty(),
             qPrintable(QStringLiteral("a stretch that is not there plays: %1 frames")
                            .arg(r.vi ? r.vi->num_frames : 0)));
    qInfo("refused by the script: %s", qPrintable(r.error.section(QLatin1Char('\n'), 0, 0)));
}

void TestRender::audioEffect_data()
{
    QTest::addColumn<double>("ss");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QByteArray>("effect");
    QTest::newRow("chorus, 32-bit")
        << 1.5 << 2.0 << 48000 << QByteArray(R"({ "name": "Audio_Chorus", "checked": true,
        "data": { "audio_chorus_gainin": 60, "audio_chorus_gainout": 70,
                  "audio_chorus_delay": 45, "audio_chorus_decay": 35 } })");
    QTest::newRow("fades, fractional ss and t")
        << 0.37 << 3.33 << 44100 << QByteArray(R"({ "name": "Audio_Fade_Inout",
        "checked": true, "data": { "audio_fade_in_enable": true, "audio_fade_in": 10,
        "audio_fade_out_enable": true, "audio_fade_out": 25 } })");
}

// One audio item through its audio effect: exactly its stretch ("ss",
// "t"), at the source times, between the fades.
void TestRender::audioEffect()
{
    QFETCH(double, ss);
    QFETCH(double, t);
    QFETCH(int, rate);
    QFETCH(QByteArray, effect);
    Item it = audioItem(7, ss, t, rate);
    QJsonObject project{
        {QStringLiteral("items"),
         QJsonArray{QJsonObject{{QStringLiteral("properties"),
                                 QJsonObject{{QStringLiteral("url"), it.url()},
                                             {QStringLiteral("type"), QStringLiteral("audio")},
                                             {QStringLiteral("trackid"), 1},
                                             {QStringLiteral("ss"), ss},
                                             {QStringLiteral("t"), t}}},
                                {QStringLiteral("effects"),
                                 QJsonObject{{QStringLiteral("audioEffect"),
                                              QJsonDocument::fromJson(effect).object()}}}}}}};
    VyrmProjectFile file;
    QVERIFY2(file.loadJson(QJsonDocument(project).toJson()), qPrintable(file.errorString()));
    VyrmAVSScriptGenerator generator(&file.transParser());
    const QString path = work.filePath(QStringLiteral("audioeffect.avs"));
    MediaInfo &item = file.items()[0];
    QVERIFY(generator.generateScript(item, item.effectModel, path, work.path()));
    Render r(path, true);
    QVERIFY2(r.error.isEmpty(),
             qPrintable(QStringLiteral("the script does not evaluate: ") + r.error));
    // The script's picture runs at 25 frames a second.
    const double fps = 25;
    const int frames = frameAt(t, fps);
    const double perFrame = r.vi->audio_samples_per_second / fps;
    QVERIFY2(std::fabs(double(r.vi->num_audio_samples) - frames * perFrame) <= 1,
             qPrintable(QStringLiteral("%1 samples, the stretch has %2")
                            .arg(r.vi->num_audio_samples)
                            .arg(frames * perFrame)));
    const double first = std::floor(ss * fps + 1e-6);
    // Clear of fades of up to a quarter of "t" and more at either end.
    for (int k = frames * 3 / 10; k < frames * 7 / 10; ++k) {
        double v[2] = {0, 0};
        QVERIFY2(r.audio(qint64(std::floor((k + 0.5) * perFrame)), v), qPrintable(r.error));
        const double time = (first + k + 0.5) / fps;
        if (std::fabs(v[1] - it.id) > 0.02 || std::fabs(v[0] - time) > 1.0 / fps)
            QFAIL(qPrintable(QStringLiteral("audio at frame %1: expected source %2 at %3 s, got "
                                            "source %4 at %5 s")
                                 .arg(k)
                                 .arg(it.id)
                                 .arg(time)
                                 .arg(v[1])
                                 .arg(v[0])));
    }
    qInfo("rendered an audio effect script: %lld samples",
          static_cast<long long>(r.vi->num_audio_samples));
}

namespace {

// A timeline of n items from seed: the rates, kinds, trims and joints a
// user mixes.
Timeline makeRandomTimeline(quint32 seed, int n)
{
    QRandomGenerator rng(seed);
    Timeline tl;
    const double outRates[] = {25, 29.97, 23.976, 50, 59.94};
    tl.fps = outRates[rng.bounded(5)];
    tl.rate = rng.bounded(2) ? 48000 : 44100;
    tl.halve = rng.bounded(4) != 0;
    tl.headSeconds = rng.bounded(3) == 0 ? 1 : 0;
    tl.tailSeconds = rng.bounded(3) == 0 ? 1 : 0;
    const int srcRates[][2] = {{24000, 1001}, {25, 1}, {30000, 1001}, {50, 1}, {60000, 1001}};
    const auto between = [&](double lo, double hi) {
        return std::round((lo + (hi - lo) * rng.generateDouble()) * 1000) / 1000;
    };
    for (int i = 0; i < n; ++i) {
        Item it;
        const int kind = int(rng.bounded(10));
        if (kind < 7) {
            const int *r = srcRates[rng.bounded(5)];
            if (rng.bounded(5) == 0) {
                it = whole(i + 1, 6 + int(rng.bounded(40)), r[0], r[1]);
            } else {
                it = video(i + 1, between(0, 2), between(0.2, 1.5), r[0], r[1]);
            }
            it.useAudio = rng.bounded(5) != 0;
            it.rate = rng.bounded(2) ? 48000 : 44100;
            if (rng.bounded(5) == 0)
                it.delay = between(0.05, 0.2);
            if (rng.bounded(5) == 0)
                it.volume = rng.bounded(2) ? 1.5 : 0.5;
        } else if (kind < 9) {
            it = image(i + 1, between(0.2, 1.5));
        } else {
            it = audioItem(i + 1, between(0, 1), between(0.2, 1.5), rng.bounded(2) ? 48000 : 44100);
        }
        if (rng.bounded(2))
            it.transitionMs = 100 * int(1 + rng.bounded(15));
        tl.items.push_back(it);
    }
    if (!tl.halve) {
        // Without the guards the user keeps transitions within their items.
        std::vector<int> frames;
        double T = tl.headSeconds;
        for (const Item &it : tl.items) {
            const double len = it.trimmed ? it.t : wholeFrames(it, tl.fps) / tl.fps;
            frames.push_back(frameAt(T + len, tl.fps) - frameAt(T, tl.fps));
            T += len;
        }
        int before = 0;
        for (size_t i = 0; i + 1 < tl.items.size(); ++i) {
            const int L = int(std::trunc(tl.items[i].transitionMs * tl.fps / 1000.0));
            if (L > frames[i] - before || L > frames[i + 1] / 2)
                tl.items[i].transitionMs = 0;
            before = tl.items[i].transitionMs > 0 ? L : 0;
        }
    }
    return tl;
}

} // namespace

void TestRender::randomTimeline_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("items");
    // Many small timelines try many rate and trim pairs; the long ones show
    // that nothing builds up.
    const struct
    {
        int items;
        quint32 seeds;
    } sizes[] = {{2, 24}, {10, 8}, {100, 3}, {1000, 2}};
    quint32 seed = 1;
    for (const auto &size : sizes)
        for (quint32 k = 0; k < size.seeds; ++k, ++seed)
            QTest::newRow(qPrintable(QStringLiteral("seed %1, %2 items").arg(seed).arg(size.items)))
                << seed << size.items;
}

void TestRender::randomTimeline()
{
    QFETCH(quint32, seed);
    QFETCH(int, items);
    renderTimeline(makeRandomTimeline(seed, items), VyrmAVSScriptGenerator::GEN_FULL);
}

// The example project a host's developer tries first evaluates, every item
// (its crops among them) in the output's picture.
void TestRender::example()
{
    bool found = false;
    const QByteArray json =
        readFile(QStringLiteral(VYRM_SOURCE_DIR "/examples/showcase.json"), &found);
    QVERIFY(found);
    VyrmProjectFile project;
    QVERIFY2(project.loadJson(json), qPrintable(project.errorString()));
    VyrmAVSScriptGenerator generator(&project.transParser());
    const QString path = work.filePath(QStringLiteral("showcase.avs"));
    QVERIFY(generator.generateScript(project.items(), project.joints(), project.finalModel(),
                                     project.output(), VyrmAVSScriptGenerator::GEN_FULL, path,
                                     work.path()));
    Render r(path);
    QVERIFY2(r.error.isEmpty(),
             qPrintable(QStringLiteral("the showcase does not evaluate: ") + r.error));
    QVERIFY(r.vi->num_frames > 0);
    float v[3] = {0, 0, 0};
    for (int n = 0; n < r.vi->num_frames; ++n) {
        QVERIFY2(r.frame(n, v), qPrintable(r.error));
        // A frame of the stand-ins (or black), not one a conversion broke.
        QVERIFY2(
            v[0] >= 0 && v[2] >= -1e-3 && v[2] <= 1 + 1e-3,
            qPrintable(QStringLiteral("frame %1: id %2 weight %3").arg(n).arg(v[0]).arg(v[2])));
    }
    qInfo("rendered the showcase: %d frames", r.vi->num_frames);
}

VYRM_TEST_MAIN(QGuiApplication, TestRender)

#include "tst_render.moc"
