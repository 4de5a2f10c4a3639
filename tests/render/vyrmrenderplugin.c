// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Stand-ins for the host's source plug-ins, for rendering generated scripts
// in AviSynth+ without media. A source opens no file: its properties come
// from the name (see parseName), and every frame and sample says which
// source it is and where in it:
//   video, planar float RGB: R = source id, G = source frame, B = 1
//     (so blends and fades stay linear and can be solved);
//   audio, float: channel 0 = source time in seconds / 256, the others =
//     id / 4096 (below 1, so that a conversion to integer samples keeps them);
// YUY2 (for the core's zone mode of ConvertFPS) carries the same in bytes,
// one checked record per row; converting back restores the float form.
#include <avisynth_c.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct
{
    int id;
    unsigned fpsNum;
    unsigned fpsDen;
    int frames;
    int rate;
    int channels;
    int width;
    int height;
    int hasAudio;
    int still; // an image: every frame is position 0
} Source;

// "/any/dir/id3_fps30000-1001_n250_sr44100_ch2_w160_h120.mp4": tokens
// separated by "_", each a key and a number; missing ones keep defaults.
static void parseName(const char *url, Source *s)
{
    s->id = 1;
    s->fpsNum = 25;
    s->fpsDen = 1;
    s->frames = 250;
    s->rate = 48000;
    s->channels = 2;
    s->width = 32;
    s->height = 24;
    const char *base = strrchr(url, '/');
    base = base ? base + 1 : url;
    char name[256];
    snprintf(name, sizeof name, "%s", base);
    char *dot = strchr(name, '.');
    if (dot)
        *dot = '\0';
    for (char *save = NULL, *t = strtok_r(name, "_", &save); t; t = strtok_r(NULL, "_", &save)) {
        long a = 0, b = 0;
        // Bounded, so that no count below overflows.
        if (sscanf(t, "id%ld", &a) == 1 && a >= 0 && a <= 65535)
            s->id = (int)a;
        else if (sscanf(t, "fps%ld-%ld", &a, &b) == 2 && a > 0 && a <= 1000000 && b > 0 &&
                 b <= 100000) {
            s->fpsNum = (unsigned)a;
            s->fpsDen = (unsigned)b;
        } else if (sscanf(t, "fps%ld", &a) == 1 && a > 0 && a <= 1000) {
            s->fpsNum = (unsigned)a;
            s->fpsDen = 1;
        } else if (sscanf(t, "n%ld", &a) == 1 && a > 0 && a <= 10000000)
            s->frames = (int)a;
        else if (sscanf(t, "sr%ld", &a) == 1 && a > 0 && a <= 384000)
            s->rate = (int)a;
        else if (sscanf(t, "ch%ld", &a) == 1 && a > 0 && a <= 8)
            s->channels = (int)a;
        else if (sscanf(t, "w%ld", &a) == 1 && a >= 16 && a <= 4096)
            s->width = (int)a & ~3;
        else if (sscanf(t, "h%ld", &a) == 1 && a >= 4 && a <= 4096)
            s->height = (int)a & ~1;
    }
}

// The audio's scales: channel 0 is seconds / kTimeScale, the others id / kIdScale.
static const double kTimeScale = 256.0;
static const double kIdScale = 4096.0;

static void fillPlane(AVS_VideoFrame *f, int plane, int width, int height, float value)
{
    BYTE *p = avs_get_write_ptr_p(f, plane);
    const int pitch = avs_get_pitch_p(f, plane);
    for (int y = 0; y < height; ++y, p += pitch)
        for (int x = 0; x < width; ++x)
            ((float *)p)[x] = value;
}

static AVS_VideoFrame *floatFrame(AVS_FilterInfo *fi, float r, float g, float b)
{
    AVS_VideoFrame *f = avs_new_video_frame_a(fi->env, &fi->vi, 64);
    fillPlane(f, AVS_PLANAR_R, fi->vi.width, fi->vi.height, r);
    fillPlane(f, AVS_PLANAR_G, fi->vi.width, fi->vi.height, g);
    fillPlane(f, AVS_PLANAR_B, fi->vi.width, fi->vi.height, b);
    return f;
}

static AVS_VideoFrame *AVSC_CC sourceFrame(AVS_FilterInfo *fi, int n)
{
    const Source *s = (const Source *)fi->user_data;
    if (n < 0)
        n = 0;
    if (n >= fi->vi.num_frames)
        n = fi->vi.num_frames - 1;
    return floatFrame(fi, (float)s->id, s->still ? 0.0f : (float)n, 1.0f);
}

static int AVSC_CC sourceAudio(AVS_FilterInfo *fi, void *buf, int64_t start, int64_t count)
{
    const Source *s = (const Source *)fi->user_data;
    float *out = (float *)buf;
    const int ch = fi->vi.nchannels;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t at = start + i;
        const int inside = at >= 0 && at < fi->vi.num_audio_samples;
        for (int c = 0; c < ch; ++c)
            out[i * ch + c] = !inside ? 0.0f
                                      : (c == 0 ? (float)((double)at / s->rate / kTimeScale)
                                                : (float)((double)s->id / kIdScale));
    }
    return 0;
}

static int AVSC_CC noParity(AVS_FilterInfo *fi, int n)
{
    (void)fi;
    (void)n;
    return 0;
}

static int AVSC_CC noHints(AVS_FilterInfo *fi, int hints, int range)
{
    (void)fi;
    (void)hints;
    (void)range;
    return 0;
}

static void AVSC_CC freeSource(AVS_FilterInfo *fi)
{
    free(fi->user_data);
}

enum
{
    VideoAndMaybeAudio,
    AudioOnly,
    Image
};

static AVS_Value openSource(AVS_ScriptEnvironment *env, const char *url, int kind, int withAudio)
{
    if (!url)
        return avs_new_value_error("source: no file name");
    Source *s = (Source *)calloc(1, sizeof(Source));
    parseName(url, s);
    s->still = kind == Image;
    s->hasAudio = withAudio;
    AVS_FilterInfo *fi = NULL;
    AVS_Value none = avs_void;
    AVS_Clip *clip = avs_new_c_filter(env, &fi, none, 0);
    memset(&fi->vi, 0, sizeof fi->vi);
    fi->user_data = s;
    fi->get_frame = sourceFrame;
    fi->get_audio = sourceAudio;
    fi->get_parity = noParity;
    fi->set_cache_hints = noHints;
    fi->free_filter = freeSource;
    fi->vi.fps_numerator = s->fpsNum;
    fi->vi.fps_denominator = s->fpsDen;
    fi->vi.num_frames = kind == Image ? 1 : s->frames;
    if (kind != AudioOnly) {
        fi->vi.width = s->width;
        fi->vi.height = s->height;
        fi->vi.pixel_type = AVS_CS_RGBPS;
    }
    if (withAudio) {
        fi->vi.audio_samples_per_second = s->rate;
        fi->vi.sample_type = AVS_SAMPLE_FLOAT;
        fi->vi.nchannels = s->channels;
        fi->vi.num_audio_samples = (int64_t)s->frames * s->rate * s->fpsDen / s->fpsNum;
    }
    AVS_Value v = avs_new_value_clip(clip);
    avs_release_clip(clip);
    return v;
}

static const char *stringArg(AVS_Value args, int i)
{
    const AVS_Value v = avs_array_elt(args, i);
    return avs_defined(v) ? avs_as_string(v) : NULL;
}

static int intArg(AVS_Value args, int i, int fallback)
{
    const AVS_Value v = avs_array_elt(args, i);
    return avs_defined(v) ? avs_as_int(v) : fallback;
}

// ffmpegSource(url, vtrack, atrack, ...): audio only when atrack asks for a
// track (-1 the first), as FFMS2 does; -2, the default, is none.
static AVS_Value AVSC_CC ffmpegSource(AVS_ScriptEnvironment *env, AVS_Value args, void *data)
{
    (void)data;
    return openSource(env, stringArg(args, 0), VideoAndMaybeAudio, intArg(args, 2, -2) >= -1);
}

static AVS_Value AVSC_CC audioSource(AVS_ScriptEnvironment *env, AVS_Value args, void *data)
{
    (void)data;
    return openSource(env, stringArg(args, 0), AudioOnly, 1);
}

static AVS_Value AVSC_CC imageSource(AVS_ScriptEnvironment *env, AVS_Value args, void *data)
{
    (void)data;
    return openSource(env, stringArg(args, 0), Image, 0);
}

// The YUY2 record: magic, id (2 bytes), position (4), weight, check byte,
// one byte per luma sample of a row.
enum
{
    RecordBytes = 9
};

static void encodeRecord(BYTE *rec, float id, float pos, float weight)
{
    const long i = lrintf(id);
    const long p = lrintf(pos < 0 ? 0 : pos);
    const long w = lrintf(weight * 200.0f);
    rec[0] = 0xA5;
    rec[1] = (BYTE)(i & 0xff);
    rec[2] = (BYTE)((i >> 8) & 0xff);
    rec[3] = (BYTE)(p & 0xff);
    rec[4] = (BYTE)((p >> 8) & 0xff);
    rec[5] = (BYTE)((p >> 16) & 0xff);
    rec[6] = (BYTE)((p >> 24) & 0xff);
    rec[7] = (BYTE)(w < 0 ? 0 : w > 255 ? 255 : w);
    unsigned sum = 0;
    for (int k = 0; k < RecordBytes - 1; ++k)
        sum = (sum * 31u + rec[k]) & 0xffu;
    rec[8] = (BYTE)(sum ^ 0x5Au);
}

static int decodeRecord(const BYTE *rec, float *out)
{
    unsigned sum = 0;
    for (int k = 0; k < RecordBytes - 1; ++k)
        sum = (sum * 31u + rec[k]) & 0xffu;
    if (rec[0] != 0xA5 || rec[8] != (BYTE)(sum ^ 0x5Au))
        return 0;
    out[0] = (float)(rec[1] | rec[2] << 8);
    out[1] = (float)((uint32_t)rec[3] | (uint32_t)rec[4] << 8 | (uint32_t)rec[5] << 16 |
                     (uint32_t)rec[6] << 24);
    out[2] = (float)rec[7] / 200.0f;
    return 1;
}

// What a frame of any format says, as (id, position, weight): the float
// form's centre pixel, a YUY2 row that holds a whole record (a zone of
// ConvertFPS blends rows), or (0, 0, 0) for a picture of the core's own
// (BlankClip and the like). (-1, -1, -1) is a frame no rule can explain.
static void readValue(const AVS_VideoInfo *vi, AVS_VideoFrame *f, float *out)
{
    if (vi->pixel_type == AVS_CS_RGBPS) {
        const int planes[3] = {AVS_PLANAR_R, AVS_PLANAR_G, AVS_PLANAR_B};
        for (int p = 0; p < 3; ++p) {
            const BYTE *row = avs_get_read_ptr_p(f, planes[p]) +
                              (size_t)avs_get_pitch_p(f, planes[p]) * (vi->height / 2);
            out[p] = ((const float *)row)[vi->width / 2];
        }
        return;
    }
    if ((vi->pixel_type & AVS_CS_YUY2) == AVS_CS_YUY2) {
        const BYTE *base = avs_get_read_ptr_p(f, AVS_DEFAULT_PLANE);
        const int pitch = avs_get_pitch_p(f, AVS_DEFAULT_PLANE);
        for (int k = 0; k < vi->height; ++k) {
            // From the middle outwards.
            const int y = vi->height / 2 + ((k & 1) ? -(k + 1) / 2 : k / 2);
            if (y < 0 || y >= vi->height || vi->width < RecordBytes)
                continue;
            BYTE rec[RecordBytes];
            for (int b = 0; b < RecordBytes; ++b)
                rec[b] = base[(size_t)pitch * y + 2 * b];
            if (decodeRecord(rec, out))
                return;
        }
        out[0] = out[1] = out[2] = -1.0f;
        return;
    }
    out[0] = out[1] = out[2] = 0.0f;
}

typedef struct
{
    int toYuy2;
} Convert;

static AVS_VideoFrame *AVSC_CC convertFrame(AVS_FilterInfo *fi, int n)
{
    AVS_VideoFrame *in = avs_get_frame(fi->child, n);
    if (!in)
        return NULL;
    float v[3];
    readValue(avs_get_video_info(fi->child), in, v);
    avs_release_video_frame(in);
    const Convert *c = (const Convert *)fi->user_data;
    if (!c->toYuy2)
        return floatFrame(fi, v[0], v[1], v[2]);
    AVS_VideoFrame *f = avs_new_video_frame_a(fi->env, &fi->vi, 64);
    BYTE *p = avs_get_write_ptr_p(f, AVS_DEFAULT_PLANE);
    const int pitch = avs_get_pitch_p(f, AVS_DEFAULT_PLANE);
    BYTE rec[RecordBytes];
    encodeRecord(rec, v[0], v[1], v[2]);
    for (int y = 0; y < fi->vi.height; ++y) {
        BYTE *row = p + (size_t)pitch * y;
        for (int x = 0; x < fi->vi.width; ++x) {
            row[2 * x] = x < RecordBytes ? rec[x] : 128;
            row[2 * x + 1] = 128;
        }
    }
    return f;
}

static void AVSC_CC freeConvert(AVS_FilterInfo *fi)
{
    free(fi->user_data);
}

static AVS_Value newConvert(AVS_ScriptEnvironment *env, AVS_Value clip, int toYuy2, int width,
                            int height)
{
    AVS_FilterInfo *fi = NULL;
    AVS_Clip *out = avs_new_c_filter(env, &fi, clip, 1);
    if (!avs_has_video(&fi->vi)) {
        avs_release_clip(out);
        return avs_new_value_error("VyrmFit: the clip has no video");
    }
    Convert *c = (Convert *)calloc(1, sizeof(Convert));
    c->toYuy2 = toYuy2;
    fi->user_data = c;
    fi->free_filter = freeConvert;
    fi->get_frame = convertFrame;
    fi->vi.pixel_type = toYuy2 ? AVS_CS_YUY2 : AVS_CS_RGBPS;
    if (width > 0 && height > 0) {
        fi->vi.width = width;
        fi->vi.height = height;
    }
    if (toYuy2)
        fi->vi.width &= ~1;
    AVS_Value v = avs_new_value_clip(out);
    avs_release_clip(out);
    return v;
}

// SWScale(clip, colorspace): YUY2 as asked, any other format back to the
// float form.
static AVS_Value AVSC_CC swScale(AVS_ScriptEnvironment *env, AVS_Value args, void *data)
{
    (void)data;
    const char *cs = stringArg(args, 1);
    const int toYuy2 = cs && (strcmp(cs, "YUY2") == 0 || strcmp(cs, "yuy2") == 0);
    return newConvert(env, avs_array_elt(args, 0), toYuy2, intArg(args, 2, 0), intArg(args, 3, 0));
}

// VyrmFit(clip, width, height): the picture at the size asked for, in the
// float form (the resize stand-ins).
static AVS_Value AVSC_CC fit(AVS_ScriptEnvironment *env, AVS_Value args, void *data)
{
    (void)data;
    return newConvert(env, avs_array_elt(args, 0), 0, intArg(args, 1, 0), intArg(args, 2, 0));
}

// The size a PNG file says it has (its header's first chunk); 0 when the
// file is none.
static int pngSize(const char *path, long *width, long *height)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return 0;
    unsigned char h[24];
    const size_t got = fread(h, 1, sizeof h, f);
    fclose(f);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (got != sizeof h || memcmp(h, signature, 8) != 0 || memcmp(h + 12, "IHDR", 4) != 0)
        return 0;
    *width = (long)h[16] << 24 | (long)h[17] << 16 | (long)h[18] << 8 | h[19];
    *height = (long)h[20] << 24 | (long)h[21] << 16 | (long)h[22] << 8 | h[23];
    return 1;
}

// A picture laid over the clip at its top left corner (the host's filters
// overlay a watermark so) lands where the user put it only when it is drawn
// at the clip's size; anything else stops the script.
static AVS_Value checkOverlay(AVS_ScriptEnvironment *env, AVS_Value clip, const char *path,
                              const char *function)
{
    const AVS_VideoInfo *vi = NULL;
    AVS_Clip *c = avs_take_clip(clip, env);
    vi = avs_get_video_info(c);
    long w = 0, h = 0;
    char message[512];
    message[0] = '\0';
    if (!pngSize(path, &w, &h))
        snprintf(message, sizeof message, "%s: no PNG picture at %s", function, path);
    else if (w != vi->width || h != vi->height)
        snprintf(message, sizeof message,
                 "%s: a %ldx%ld picture laid over a %dx%d clip is not where the user put it",
                 function, w, h, vi->width, vi->height);
    avs_release_clip(c);
    if (message[0])
        return avs_new_value_error(avs_save_string(env, message, (int)strlen(message)));
    return avs_void;
}

static AVS_Value sameClip(AVS_Value clip)
{
    AVS_Value v;
    avs_copy_value(&v, clip);
    return v;
}

// WaterMark(clip, picture): the host's overlay of a watermark picture.
static AVS_Value AVSC_CC waterMark(AVS_ScriptEnvironment *env, AVS_Value args, void *data)
{
    (void)data;
    const AVS_Value clip = avs_array_elt(args, 0);
    const char *path = stringArg(args, 1);
    const AVS_Value checked = checkOverlay(env, clip, path ? path : "", "WaterMark");
    return avs_is_error(checked) ? checked : sameClip(clip);
}

// ffilter(clip, graph, prefix): an FFmpeg filter graph; a graph that lays a
// picture over the clip ("movie='FILE',[in]overlay") is checked as above,
// any other one leaves the clip as it is.
static AVS_Value AVSC_CC ffilter(AVS_ScriptEnvironment *env, AVS_Value args, void *data)
{
    (void)data;
    const AVS_Value clip = avs_array_elt(args, 0);
    const char *graph = stringArg(args, 1);
    const char *movie = graph ? strstr(graph, "movie='") : NULL;
    if (movie && strstr(graph, "overlay")) {
        char path[1024];
        const char *start = movie + 7;
        const char *end = strchr(start, '\'');
        const size_t n = end ? (size_t)(end - start) : 0;
        if (!end || n >= sizeof path)
            return avs_new_value_error("ffilter: a movie source without its end quote");
        memcpy(path, start, n);
        path[n] = '\0';
        const AVS_Value checked = checkOverlay(env, clip, path, "ffilter");
        if (avs_is_error(checked))
            return checked;
    }
    return sameClip(clip);
}

AVSC_EXPORT const char *AVSC_CC avisynth_c_plugin_init(AVS_ScriptEnvironment *env)
{
    avs_add_function(env, "ffmpegSource",
                     "s[vtrack]i[atrack]i[seekmode]i[cachefile]s[threads]i[colorspace]s"
                     "[varprefix]s[usevfr]b[fpsnum]i[fpsden]i",
                     ffmpegSource, NULL);
    avs_add_function(env, "FFAudioSource", "s[track]i[cachefile]s[adjustdelay]i", audioSource,
                     NULL);
    avs_add_function(env, "FFImageSource", "s[colorspace]s[cachefile]s", imageSource, NULL);
    avs_add_function(env, "SWScale", "c[colorspace]s[width]i[height]i", swScale, NULL);
    avs_add_function(env, "VyrmFit", "cii", fit, NULL);
    avs_add_function(env, "WaterMark", "cs", waterMark, NULL);
    avs_add_function(env, "ffilter", "cs[prefix]s", ffilter, NULL);
    return "stand-in sources for rendering generated scripts";
}
