// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// makeidx: writes the index file of a media source by demuxing every packet
// once, without decoding. The file layout is described in README.md.
extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// 2 since the index manager names index files by a hash of the source (1:
// by its digits); the layout is the same. A folder of another version is
// emptied on first use, so no host reads an index under an old name.
constexpr int32_t kFormatVersion = 2;
constexpr int32_t kHeaderSize = 128;
constexpr int32_t kStreamEntrySize = 48;
constexpr int32_t kRecordSize = 32;
constexpr int kMaxConsecutiveErrors = 64;
constexpr size_t kWriteBuffer = 1 << 20;
// The buffer FFmpeg's own file protocol reads with.
constexpr int kReadBuffer = 32768;

// Demuxers whose work is to open other files or URLs (playlists, lists of
// files, stream descriptions, scripts): the tool reads only the named file.
const char *const kRefusedDemuxers[] = {"hls",  "concat", "dash",     "imf",         "sdp",
                                        "rtsp", "rtp",    "avisynth", "vapoursynth", "ffmetadata"};

enum ErrorMode
{
    Abort = 0,
    Stop = 1,
    Skip = 2,
    SkipLenient = 3
};
enum FrameRateType
{
    ConstantRate = 0,
    VariableRate = 1,
    UnknownRate = 2
};
enum RecordFlag : uint32_t
{
    RecordKey = 1,
    RecordCorrupt = 2
};

struct Record
{
    int64_t pts;
    int64_t dts;
    int64_t pos;
    int32_t size;
    uint32_t flags;
};
static_assert(sizeof(Record) == kRecordSize, "records are written as they lie in memory");

// Grows by doubling, so appending costs no allocation per packet.
template<typename T> struct Growing
{
    T *data = nullptr;
    size_t count = 0;
    size_t capacity = 0;

    ~Growing() { std::free(data); }
    bool append(const T &value)
    {
        if (count == capacity) {
            const size_t next = capacity ? capacity * 2 : 4096;
            T *grown = static_cast<T *>(std::realloc(data, next * sizeof(T)));
            if (!grown)
                return false;
            data = grown;
            capacity = next;
        }
        data[count++] = value;
        return true;
    }
};

struct Options
{
    int32_t tracks = -1;
    int errorMode = SkipLenient;
    bool extended = false;
    const char *source = nullptr;
    const char *index = nullptr;
};

// Set only while the temporary file exists, for the signal handler.
char gTempPath[4096];
volatile sig_atomic_t gTempActive = 0;

void onSignal(int sig)
{
    if (gTempActive)
        unlink(gTempPath);
    _exit(128 + sig);
}

// The stop signals wait while the temporary file and gTempActive change
// together, so that a stop can never come between the two.
class StopSignalsHeld
{
public:
    StopSignalsHeld()
    {
        sigset_t stops;
        sigemptyset(&stops);
        for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
            sigaddset(&stops, sig);
        sigprocmask(SIG_BLOCK, &stops, &previous);
    }
    ~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
    StopSignalsHeld(const StopSignalsHeld &) = delete;
    StopSignalsHeld &operator=(const StopSignalsHeld &) = delete;

private:
    sigset_t previous;
};

void installSignalHandlers()
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGPIPE, &sa, nullptr);
}

// Every message line of the tool: one line, whatever a path or an argument
// in it holds; control characters (a line feed, a terminal code, the C1
// codes and line separators of UTF-8) are shown escaped as vyrmavs shows
// them, never sent raw.
__attribute__((format(printf, 2, 3))) void printLine(FILE *to, const char *format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> buffer(length < 0 ? 1 : size_t(length) + 1);
    if (length >= 0)
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
    va_end(again);
    if (length < 0)
        return;
    const auto *text = reinterpret_cast<const unsigned char *>(buffer.data());
    const size_t size = size_t(length);
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = text[i];
        unsigned code = c;
        size_t bytes = 1;
        if (c == 0xc2 && i + 1 < size && text[i + 1] >= 0x80 && text[i + 1] <= 0x9f) {
            code = text[i + 1];
            bytes = 2;
        } else if (c == 0xe2 && i + 2 < size && text[i + 1] == 0x80 &&
                   (text[i + 2] == 0xa8 || text[i + 2] == 0xa9)) {
            code = 0x2000u | text[i + 2];
            bytes = 3;
        }
        if (code == '\n')
            std::fputs("\\n", to);
        else if (code == '\r')
            std::fputs("\\r", to);
        else if (code == '\t')
            std::fputs("\\t", to);
        else if (code < 0x20 || code == 0x7f || bytes > 1)
            std::fprintf(to, "\\u%04x", code);
        else
            std::fputc(c, to);
        i += bytes - 1;
    }
    std::fputc('\n', to);
}

int fail(const char *what, const char *detail)
{
    printLine(stderr, "makeidx: %s: %s", what, detail);
    return 1;
}

int failAv(const char *what, const char *prefix, int err)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, text, sizeof text);
    printLine(stderr, "makeidx: %s: %s (%s)", what, prefix, text);
    return 1;
}

void usage(FILE *to)
{
    const char *const lines[] = {
        "usage: makeidx [-t TRACKS] [-s MODE] [-x] SOURCE INDEX",
        "       makeidx --version",
        "  -t TRACKS  audio tracks to index: a bit mask over the audio tracks",
        "             in stream order, -1 all (default), 0 none",
        "  -s MODE    demux errors: 0 abort, 1 stop reading, 2 skip,",
        "             3 skip and accept an incomplete stream probe (default)",
        "  -x         also index subtitle, data and attachment streams",
        "example: makeidx -t -1 -s 3 clip.mp4 /idx/123.ffindex"};
    for (const char *line : lines)
        printLine(to, "%s", line);
}

bool parseInt(const char *text, long low, long high, long &out)
{
    if (!text || !*text)
        return false;
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno || *end || value < low || value > high)
        return false;
    out = value;
    return true;
}

// 0 ok, 1 help printed, 2 bad usage.
int parseOptions(int argc, char **argv, Options &o)
{
    int i = 1;
    for (; i < argc; ++i) {
        const char *a = argv[i];
        long value = 0;
        if (!std::strcmp(a, "--")) {
            ++i;
            break;
        }
        if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help"))
            return 1;
        if (!std::strcmp(a, "-x")) {
            o.extended = true;
        } else if (!std::strcmp(a, "-t")) {
            if (!parseInt(i + 1 < argc ? argv[i + 1] : nullptr, INT32_MIN, INT32_MAX, value)) {
                printLine(stderr, "makeidx: -t needs an integer track mask");
                return 2;
            }
            o.tracks = int32_t(value);
            ++i;
        } else if (!std::strcmp(a, "-s")) {
            if (!parseInt(i + 1 < argc ? argv[i + 1] : nullptr, 0, 3, value)) {
                printLine(stderr, "makeidx: -s needs a mode from 0 to 3");
                return 2;
            }
            o.errorMode = int(value);
            ++i;
        } else if (a[0] == '-' && a[1]) {
            printLine(stderr, "makeidx: unknown option %s", a);
            return 2;
        } else {
            break;
        }
    }
    if (argc - i != 2) {
        printLine(stderr, "makeidx: expected SOURCE and INDEX (see makeidx --help)");
        return 2;
    }
    o.source = argv[i];
    o.index = argv[i + 1];
    return 0;
}

inline void put32(unsigned char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void put64(unsigned char *p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Records are kept in host order; the file is little-endian.
void toLittleEndian(Record *records, size_t count)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (size_t i = 0; i < count; ++i) {
        Record &r = records[i];
        r.pts = int64_t(__builtin_bswap64(uint64_t(r.pts)));
        r.dts = int64_t(__builtin_bswap64(uint64_t(r.dts)));
        r.pos = int64_t(__builtin_bswap64(uint64_t(r.pos)));
        r.size = int32_t(__builtin_bswap32(uint32_t(r.size)));
        r.flags = __builtin_bswap32(r.flags);
    }
#else
    (void)records;
    (void)count;
#endif
}

// Constant when the gaps between successive presentation times (in
// presentation order) differ by at most one tick or 1%, which absorbs the
// rounding of millisecond time bases (33, 34, 33 ms at 29.97 fps).
int judgeFrameRate(Growing<int64_t> &times)
{
    if (times.count < 2)
        return UnknownRate;
    std::sort(times.data, times.data + times.count);
    int64_t low = INT64_MAX;
    int64_t high = 0;
    for (size_t i = 1; i < times.count; ++i) {
        const int64_t gap = times.data[i] - times.data[i - 1];
        if (gap <= 0)
            continue; // a repeated timestamp says nothing about the rate
        low = std::min(low, gap);
        high = std::max(high, gap);
    }
    if (high == 0)
        return UnknownRate;
    return high - low <= std::max<int64_t>(1, low / 100) ? ConstantRate : VariableRate;
}

bool isIndexed(const AVStream *st, int audioOrdinal, const Options &o)
{
    switch (st->codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        return true;
    case AVMEDIA_TYPE_AUDIO:
        if (o.tracks == -1)
            return true;
        return audioOrdinal < 31 && (o.tracks >> audioOrdinal) & 1;
    default:
        return o.extended;
    }
}

struct Result
{
    int64_t sourceSize = 0;
    int64_t sourceTime = 0;
    int demuxErrors = 0;
    bool stoppedEarly = false;
    int videoStream = -1;
    int frameRateType = UnknownRate;
};

// n is the stream count the tables were made for; streams that a demuxer
// adds while reading (MPEG-TS, PS) come later and are not indexed.
bool writeIndex(FILE *out, const AVFormatContext *fmt, unsigned n, const Options &o,
                const Result &res, Growing<Record> *records, const bool *indexed)
{
    int64_t total = 0;
    for (unsigned s = 0; s < n; ++s)
        total += int64_t(records[s].count);

    unsigned char header[kHeaderSize] = {};
    std::memcpy(header, "VYIX", 4);
    put32(header + 4, uint32_t(kFormatVersion));
    put32(header + 8, uint32_t(kHeaderSize));
    put32(header + 12, n);
    put64(header + 16, uint64_t(res.sourceSize));
    put64(header + 24, uint64_t(res.sourceTime));
    put64(header + 32, uint64_t(fmt->duration == AV_NOPTS_VALUE ? -1 : fmt->duration));
    put64(header + 40, uint64_t(total));
    put32(header + 48, uint32_t(res.videoStream));
    put32(header + 52, uint32_t(res.demuxErrors));
    put32(header + 56, uint32_t(o.tracks));
    put32(header + 60, uint32_t(o.errorMode));
    put32(header + 64, (o.extended ? 1u : 0u) | (res.stoppedEarly ? 2u : 0u));
    if (res.videoStream >= 0) {
        const AVRational r = fmt->streams[res.videoStream]->avg_frame_rate;
        put32(header + 68, uint32_t(r.num));
        put32(header + 72, uint32_t(r.den));
    }
    put32(header + 88, uint32_t(res.frameRateType));
    std::strncpy(reinterpret_cast<char *>(header + 96), fmt->iformat->name, 31);
    if (std::fwrite(header, 1, sizeof header, out) != sizeof header)
        return false;

    int64_t offset = kHeaderSize + int64_t(kStreamEntrySize) * n;
    for (unsigned s = 0; s < n; ++s) {
        const AVStream *st = fmt->streams[s];
        unsigned char entry[kStreamEntrySize] = {};
        put32(entry, s);
        put32(entry + 4, uint32_t(st->codecpar->codec_type));
        put32(entry + 8, uint32_t(st->codecpar->codec_id));
        put32(entry + 12, indexed[s] ? 1u : 0u);
        put32(entry + 16, uint32_t(st->time_base.num));
        put32(entry + 20, uint32_t(st->time_base.den));
        put64(entry + 24, uint64_t(records[s].count));
        put64(entry + 32, uint64_t(offset));
        put64(entry + 40, uint64_t(st->start_time));
        if (std::fwrite(entry, 1, sizeof entry, out) != sizeof entry)
            return false;
        offset += int64_t(records[s].count) * kRecordSize;
    }
    for (unsigned s = 0; s < n; ++s) {
        toLittleEndian(records[s].data, records[s].count);
        if (records[s].count &&
            std::fwrite(records[s].data, kRecordSize, records[s].count, out) != records[s].count)
            return false;
    }
    return true;
}

// The source is read through its own descriptor: its name is never parsed as
// a protocol, a pattern or an option, and nothing else can be opened by name.
int readSource(void *opaque, uint8_t *buf, int size)
{
    const int fd = *static_cast<int *>(opaque);
    for (;;) {
        const ssize_t n = read(fd, buf, size_t(size));
        if (n > 0)
            return int(n);
        if (n == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

int64_t seekSource(void *opaque, int64_t offset, int whence)
{
    const int fd = *static_cast<int *>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat info;
        return fstat(fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    const off_t at = lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

bool refusedDemuxer(const char *name)
{
    for (const char *refused : kRefusedDemuxers)
        if (!std::strcmp(name, refused))
            return true;
    return false;
}

// The directory part of path, for the temporary file beside the index.
void directoryOf(const char *path, char *dir, size_t size)
{
    const char *slash = std::strrchr(path, '/');
    if (!slash)
        std::snprintf(dir, size, ".");
    else if (slash == path)
        std::snprintf(dir, size, "/");
    else
        std::snprintf(dir, size, "%.*s", int(slash - path), path);
}

// The source opened without blocking on a FIFO or a device: only a regular
// file is kept.
int openSource(const char *path, struct stat &info, const char **why)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *why = "not a regular file";
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        *why = std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

// The index name may be new or a regular, writable file other than the
// source: the rename at the end must not replace the media itself, a
// read-only file, a device node, a folder or a link.
const char *indexRefusal(const char *index, const struct stat &source)
{
    struct stat info;
    if (lstat(index, &info) != 0)
        return errno == ENOENT ? nullptr : std::strerror(errno);
    if (!S_ISREG(info.st_mode))
        return "the index name is taken by something other than a regular file";
    if (info.st_dev == source.st_dev && info.st_ino == source.st_ino)
        return "the index name is the source itself";
    if (!(info.st_mode & 0222) || access(index, W_OK) != 0)
        return "the index name is a read-only file";
    return nullptr;
}

struct SourceFile
{
    int fd = -1;
    AVIOContext *io = nullptr;
    ~SourceFile()
    {
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fd >= 0)
            close(fd);
    }
};

// The source opened as a regular file and the index name checked (see
// indexRefusal); 0, or the exit code of a refusal already reported.
int checkPaths(const Options &o, SourceFile &source, struct stat &info)
{
    const char *why = nullptr;
    source.fd = openSource(o.source, info, &why);
    if (source.fd < 0)
        return fail(o.source, why);
    if (const char *refusal = indexRefusal(o.index, info))
        return fail(o.index, refusal);

    char dir[4096];
    directoryOf(o.index, dir, sizeof dir);
    if (std::strlen(o.index) + 16 > sizeof gTempPath)
        return fail(o.index, "path too long");
    if (access(dir, W_OK) != 0)
        return fail(o.index, std::strerror(errno));
    return 0;
}

// The demuxer on the source's own descriptor, its stream layout read; 0 or
// an exit code. *fmt is the caller's to close, also after a failure.
int openDemuxer(const Options &o, SourceFile &source, AVFormatContext **fmt)
{
    auto *buffer = static_cast<unsigned char *>(av_malloc(kReadBuffer));
    if (buffer)
        source.io =
            avio_alloc_context(buffer, kReadBuffer, 0, &source.fd, readSource, nullptr, seekSource);
    if (!source.io) {
        av_free(buffer);
        return fail(o.source, "out of memory");
    }
    const AVInputFormat *format = nullptr;
    int err = av_probe_input_buffer2(source.io, &format, o.source, nullptr, 0, 0);
    if (err < 0)
        return failAv(o.source, "not a media file", err);
    if (refusedDemuxer(format->name))
        return fail(o.source, "a playlist or list of other files, which is not indexed");

    *fmt = avformat_alloc_context();
    if (!*fmt)
        return fail(o.source, "out of memory");
    (*fmt)->pb = source.io;
    // No protocol at all for anything a demuxer would open by name (the
    // other half of a subtitle pair, a reference in a movie): only the named
    // file is read. The image reader takes the name as one file, not as a
    // frame pattern such as img%d.png.
    AVDictionary *openOptions = nullptr;
    av_dict_set(&openOptions, "protocol_whitelist", "none", 0);
    av_dict_set(&openOptions, "pattern_type", "none", 0);
    err = avformat_open_input(fmt, o.source, format, &openOptions);
    av_dict_free(&openOptions);
    if (err < 0)
        return failAv(o.source, err == AVERROR_INVALIDDATA ? "not a media file" : "cannot open",
                      err);

    err = avformat_find_stream_info(*fmt, nullptr);
    if (err < 0 && (o.errorMode != SkipLenient || (*fmt)->nb_streams == 0))
        return failAv(o.source, "cannot read the stream layout", err);
    if ((*fmt)->nb_streams == 0)
        return fail(o.source, "not a media file (no streams)");
    return 0;
}

// One packet table per stream of the layout, and which of them are indexed.
struct StreamTables
{
    unsigned count = 0;
    Growing<Record> *records = nullptr;
    bool *indexed = nullptr;
    ~StreamTables()
    {
        delete[] records;
        delete[] indexed;
    }
};

// Chooses the indexed streams (the others are dropped inside the demuxer
// where it can) and the video stream whose times judge the frame rate.
void chooseStreams(AVFormatContext *fmt, const Options &o, StreamTables &t, Result &res)
{
    int audioOrdinal = 0;
    for (unsigned s = 0; s < t.count; ++s) {
        AVStream *st = fmt->streams[s];
        const bool audio = st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        t.indexed[s] = isIndexed(st, audioOrdinal, o);
        if (audio)
            ++audioOrdinal;
        st->discard = t.indexed[s] ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        if (res.videoStream < 0 && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            res.videoStream = int(s);
    }
}

// "progress:N" whenever the read position passes another percent.
void reportProgress(const AVPacket *pkt, int64_t total, int *lastPercent)
{
    if (pkt->pos <= 0)
        return;
    const int percent = int(std::min<int64_t>(100, pkt->pos * 100 / total));
    if (percent > *lastPercent) {
        *lastPercent = percent;
        std::printf("progress:%d\n", percent);
        std::fflush(stdout);
    }
}

// Reads every packet into its stream's table, handling demux errors as the
// error mode says; 0 or an exit code.
int readPackets(AVFormatContext *fmt, const Options &o, StreamTables &t, Result &res,
                int *lastPercent)
{
    AVPacket *pkt = av_packet_alloc();
    if (!pkt)
        return fail(o.source, "out of memory");
    Growing<int64_t> videoTimes;
    const int64_t total = res.sourceSize > 0 ? res.sourceSize : 1;
    int consecutive = 0;
    bool ok = true;
    for (;;) {
        const int err = av_read_frame(fmt, pkt);
        if (err < 0) {
            if (err == AVERROR_EOF || (fmt->pb && avio_feof(fmt->pb)))
                break;
            ++res.demuxErrors;
            if (o.errorMode == Abort) {
                av_packet_free(&pkt);
                return failAv(o.source, "demux error", err);
            }
            if (o.errorMode == Stop || ++consecutive >= kMaxConsecutiveErrors) {
                res.stoppedEarly = true;
                break;
            }
            continue;
        }
        consecutive = 0;
        const int s = pkt->stream_index;
        if (s >= 0 && unsigned(s) < t.count && t.indexed[s]) {
            const uint32_t flags = ((pkt->flags & AV_PKT_FLAG_KEY) ? RecordKey : 0u) |
                                   ((pkt->flags & AV_PKT_FLAG_CORRUPT) ? RecordCorrupt : 0u);
            ok = t.records[s].append({pkt->pts, pkt->dts, pkt->pos, pkt->size, flags});
            const int64_t time = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            if (ok && s == res.videoStream && time != AV_NOPTS_VALUE)
                ok = videoTimes.append(time);
        }
        reportProgress(pkt, total, lastPercent);
        av_packet_unref(pkt);
        if (!ok)
            break;
    }
    av_packet_free(&pkt);
    if (!ok)
        return fail(o.source, "out of memory");
    res.frameRateType = res.videoStream >= 0 ? judgeFrameRate(videoTimes) : UnknownRate;
    return 0;
}

// Written under a temporary name and renamed at the end, so an index file
// that exists is always complete; 0 or an exit code.
int writeIndexFile(const Options &o, const struct stat &source, const AVFormatContext *fmt,
                   const StreamTables &t, const Result &res)
{
    std::snprintf(gTempPath, sizeof gTempPath, "%s.XXXXXX", o.index);
    int fd = -1;
    {
        const StopSignalsHeld held;
        fd = mkstemp(gTempPath);
        gTempActive = fd >= 0;
    }
    if (fd < 0)
        return fail(o.index, std::strerror(errno));
    // mkstemp makes the file private; an index file is as readable as any other.
    const mode_t mask = umask(0);
    umask(mask);
    FILE *out = fchmod(fd, 0666 & ~mask) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!out) {
        close(fd);
        unlink(gTempPath);
        gTempActive = 0;
        return fail(o.index, std::strerror(errno));
    }
    setvbuf(out, nullptr, _IOFBF, kWriteBuffer);
    bool written = writeIndex(out, fmt, t.count, o, res, t.records, t.indexed);
    // On disk before the rename: after a crash the name holds the old index
    // or the whole new one.
    written = written && std::fflush(out) == 0 && fsync(fileno(out)) == 0;
    const int writeErrno = errno;
    written = (std::fclose(out) == 0) && written;
    // Checked again: something may have taken the index name meanwhile.
    const char *late = written ? indexRefusal(o.index, source) : nullptr;
    if (late) {
        unlink(gTempPath);
        gTempActive = 0;
        return fail(o.index, late);
    }
    const StopSignalsHeld held;
    if (!written || std::rename(gTempPath, o.index) != 0) {
        const int e = written ? errno : writeErrno;
        unlink(gTempPath);
        gTempActive = 0;
        return fail(o.index, std::strerror(e ? e : EIO));
    }
    gTempActive = 0;
    return 0;
}

int run(const Options &o)
{
    struct stat info;
    SourceFile source;
    if (const int refused = checkPaths(o, source, info))
        return refused;
    Result res;
    res.sourceSize = int64_t(info.st_size);
    res.sourceTime = int64_t(info.st_mtime);

    AVFormatContext *fmt = nullptr;
    struct Closer
    {
        AVFormatContext *&f;
        ~Closer() { avformat_close_input(&f); }
    } closer{fmt};
    if (const int failed = openDemuxer(o, source, &fmt))
        return failed;

    StreamTables tables;
    tables.count = fmt->nb_streams;
    tables.records = new (std::nothrow) Growing<Record>[tables.count];
    tables.indexed = new (std::nothrow) bool[tables.count];
    if (!tables.records || !tables.indexed)
        return fail(o.source, "out of memory");
    chooseStreams(fmt, o, tables, res);

    int lastPercent = -1;
    if (const int failed = readPackets(fmt, o, tables, res, &lastPercent))
        return failed;
    if (const int failed = writeIndexFile(o, info, fmt, tables, res))
        return failed;
    if (lastPercent < 100)
        std::printf("progress:100\n");
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    // "--verion" (sic) is the index manager's question and its answer the
    // index format; "--version" is for people and packagers: the release.
    if (argc == 2 && !std::strcmp(argv[1], "--verion")) {
        std::printf("version:%d\n", kFormatVersion);
        return 0;
    }
    if (argc == 2 && !std::strcmp(argv[1], "--version")) {
        printLine(stdout, "makeidx %s", MAKEIDX_VERSION);
        return 0;
    }
    Options o;
    const int parsed = parseOptions(argc, argv, o);
    if (parsed == 1) {
        usage(stdout);
        return 0;
    }
    if (parsed != 0)
        return parsed;
    installSignalHandlers();
    av_log_set_level(AV_LOG_QUIET);
    return run(o);
}
