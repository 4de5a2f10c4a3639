// makeidx: writes the index file of a media source by demuxing every packet
// once, without decoding. The file layout is described in README.md.
extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32_t kFormatVersion = 1;
constexpr int32_t kHeaderSize = 128;
constexpr int32_t kStreamEntrySize = 48;
constexpr int32_t kRecordSize = 32;
constexpr int kMaxConsecutiveErrors = 64;
constexpr size_t kWriteBuffer = 1 << 20;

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

int fail(const char *what, const char *detail)
{
    std::fprintf(stderr, "makeidx: %s: %s\n", what, detail);
    return 1;
}

int failAv(const char *what, const char *prefix, int err)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, text, sizeof text);
    std::fprintf(stderr, "makeidx: %s: %s (%s)\n", what, prefix, text);
    return 1;
}

void usage(FILE *to)
{
    std::fprintf(to, "usage: makeidx [-t TRACKS] [-s MODE] [-x] SOURCE INDEX\n"
                     "       makeidx --version\n"
                     "  -t TRACKS  audio tracks to index: a bit mask over the audio tracks\n"
                     "             in stream order, -1 all (default), 0 none\n"
                     "  -s MODE    demux errors: 0 abort, 1 stop reading, 2 skip,\n"
                     "             3 skip and accept an incomplete stream probe (default)\n"
                     "  -x         also index subtitle, data and attachment streams\n"
                     "example: makeidx -t -1 -s 3 clip.mp4 /idx/123.ffindex\n");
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
                std::fprintf(stderr, "makeidx: -t needs an integer track mask\n");
                return 2;
            }
            o.tracks = int32_t(value);
            ++i;
        } else if (!std::strcmp(a, "-s")) {
            if (!parseInt(i + 1 < argc ? argv[i + 1] : nullptr, 0, 3, value)) {
                std::fprintf(stderr, "makeidx: -s needs a mode from 0 to 3\n");
                return 2;
            }
            o.errorMode = int(value);
            ++i;
        } else if (a[0] == '-' && a[1]) {
            std::fprintf(stderr, "makeidx: unknown option %s\n", a);
            return 2;
        } else {
            break;
        }
    }
    if (argc - i != 2) {
        std::fprintf(stderr, "makeidx: expected SOURCE and INDEX (see makeidx --help)\n");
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

int run(const Options &o)
{
    struct stat info;
    if (stat(o.source, &info) != 0)
        return fail(o.source, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return fail(o.source, "not a regular file");
    if (access(o.source, R_OK) != 0)
        return fail(o.source, std::strerror(errno));

    char dir[4096];
    directoryOf(o.index, dir, sizeof dir);
    if (std::strlen(o.index) + 16 > sizeof gTempPath)
        return fail(o.index, "path too long");
    if (access(dir, W_OK) != 0)
        return fail(o.index, std::strerror(errno));

    Result res;
    res.sourceSize = int64_t(info.st_size);
    res.sourceTime = int64_t(info.st_mtime);

    // Only the local file: a path like "concat:a|b" or "http://..." must not
    // pick another protocol.
    AVDictionary *openOptions = nullptr;
    av_dict_set(&openOptions, "protocol_whitelist", "file", 0);
    const size_t urlSize = std::strlen(o.source) + 6;
    char *url = static_cast<char *>(std::malloc(urlSize));
    if (!url)
        return fail(o.source, "out of memory");
    std::snprintf(url, urlSize, "file:%s", o.source);
    AVFormatContext *fmt = nullptr;
    int err = avformat_open_input(&fmt, url, nullptr, &openOptions);
    std::free(url);
    av_dict_free(&openOptions);
    if (err < 0)
        return failAv(o.source, err == AVERROR_INVALIDDATA ? "not a media file" : "cannot open",
                      err);

    struct Closer
    {
        AVFormatContext *&f;
        ~Closer() { avformat_close_input(&f); }
    } closer{fmt};

    err = avformat_find_stream_info(fmt, nullptr);
    if (err < 0 && (o.errorMode != SkipLenient || fmt->nb_streams == 0))
        return failAv(o.source, "cannot read the stream layout", err);
    if (fmt->nb_streams == 0)
        return fail(o.source, "not a media file (no streams)");

    const unsigned n = fmt->nb_streams;
    Growing<Record> *records = new (std::nothrow) Growing<Record>[n];
    bool *indexed = new (std::nothrow) bool[n];
    struct Arrays
    {
        Growing<Record> *r;
        bool *i;
        ~Arrays()
        {
            delete[] r;
            delete[] i;
        }
    } arrays{records, indexed};
    if (!records || !indexed)
        return fail(o.source, "out of memory");

    int audioOrdinal = 0;
    for (unsigned s = 0; s < n; ++s) {
        AVStream *st = fmt->streams[s];
        const bool audio = st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
        indexed[s] = isIndexed(st, audioOrdinal, o);
        if (audio)
            ++audioOrdinal;
        // Unindexed streams are dropped inside the demuxer where it can.
        st->discard = indexed[s] ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        if (res.videoStream < 0 && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            res.videoStream = int(s);
    }

    AVPacket *pkt = av_packet_alloc();
    if (!pkt)
        return fail(o.source, "out of memory");
    Growing<int64_t> videoTimes;
    const int64_t total = res.sourceSize > 0 ? res.sourceSize : 1;
    int lastPercent = -1;
    int consecutive = 0;
    bool ok = true;
    for (;;) {
        err = av_read_frame(fmt, pkt);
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
        if (s >= 0 && unsigned(s) < n && indexed[s]) {
            const uint32_t flags = ((pkt->flags & AV_PKT_FLAG_KEY) ? RecordKey : 0u) |
                                   ((pkt->flags & AV_PKT_FLAG_CORRUPT) ? RecordCorrupt : 0u);
            ok = records[s].append({pkt->pts, pkt->dts, pkt->pos, pkt->size, flags});
            const int64_t t = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            if (ok && s == res.videoStream && t != AV_NOPTS_VALUE)
                ok = videoTimes.append(t);
        }
        if (pkt->pos > 0) {
            const int percent = int(std::min<int64_t>(100, pkt->pos * 100 / total));
            if (percent > lastPercent) {
                lastPercent = percent;
                std::printf("progress:%d\n", percent);
                std::fflush(stdout);
            }
        }
        av_packet_unref(pkt);
        if (!ok)
            break;
    }
    av_packet_free(&pkt);
    if (!ok)
        return fail(o.source, "out of memory");
    res.frameRateType = res.videoStream >= 0 ? judgeFrameRate(videoTimes) : UnknownRate;

    // Written under a temporary name and renamed at the end, so an index
    // file that exists is always complete.
    std::snprintf(gTempPath, sizeof gTempPath, "%s.XXXXXX", o.index);
    const int fd = mkstemp(gTempPath);
    if (fd < 0)
        return fail(o.index, std::strerror(errno));
    gTempActive = 1;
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
    bool written = writeIndex(out, fmt, n, o, res, records, indexed);
    const int writeErrno = errno;
    written = (std::fclose(out) == 0) && written;
    if (!written || std::rename(gTempPath, o.index) != 0) {
        const int e = written ? errno : writeErrno;
        unlink(gTempPath);
        gTempActive = 0;
        return fail(o.index, std::strerror(e ? e : EIO));
    }
    gTempActive = 0;
    if (lastPercent < 100)
        std::printf("progress:100\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && (!std::strcmp(argv[1], "--verion") || !std::strcmp(argv[1], "--version"))) {
        std::printf("version:%d\n", kFormatVersion);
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
