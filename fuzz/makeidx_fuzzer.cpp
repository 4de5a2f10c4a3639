// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Runs the indexing tool on mutated media. The first byte picks the source's
// name extension (demuxers weigh it when probing) and the tool's options.
extern "C" {
#include <libavutil/log.h>
}

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int makeidx_main(int argc, char **argv);

namespace {
const char *const kExtensions[] = {".mp4",  ".mkv", ".avi", ".ts",  ".flv",
                                   ".webm", ".mov", ".wav", ".mp3", ".bin"};

std::string workDir()
{
    static std::string dir = [] {
        char tmpl[] = "/tmp/makeidx-fuzz-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        av_log_set_level(AV_LOG_QUIET);
        // The tool reports progress on standard output.
        if (!std::freopen("/dev/null", "w", stdout))
            std::abort();
        return std::string(tmpl);
    }();
    return dir;
}

int entriesIn(const std::string &dir)
{
    DIR *d = opendir(dir.c_str());
    if (!d)
        std::abort();
    int n = 0;
    while (const dirent *e = readdir(d))
        n += std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..");
    closedir(d);
    return n;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string dir = workDir();
    const uint8_t selector = data[0];
    const std::string source = dir + "/source" + kExtensions[selector % 10];
    const std::string index = dir + "/source.ffindex";
    FILE *f = std::fopen(source.c_str(), "wb");
    if (!f || std::fwrite(data + 1, 1, size - 1, f) != size - 1 || std::fclose(f) != 0)
        std::abort();

    static const char *const kModes[] = {"0", "1", "2", "3"};
    std::string tool = "makeidx", t = "-t", tracks = (selector & 0x10) ? "0" : "-1", s = "-s",
                mode = kModes[(selector >> 5) & 3];
    char *argv[] = {&tool[0],
                    &t[0],
                    &tracks[0],
                    &s[0],
                    &mode[0],
                    const_cast<char *>(source.c_str()),
                    const_cast<char *>(index.c_str()),
                    nullptr};
    const int rc = makeidx_main(7, argv);

    // A run that succeeded left a complete index with its header; any run
    // left nothing else behind (no temporary file).
    struct stat st;
    const bool exists = stat(index.c_str(), &st) == 0;
    if (rc == 0) {
        if (!exists || st.st_size <= 96)
            std::abort();
        FILE *in = std::fopen(index.c_str(), "rb");
        unsigned char header[8];
        if (!in || std::fread(header, 1, 8, in) != 8)
            std::abort();
        std::fclose(in);
        const int32_t version =
            int32_t(header[4] | header[5] << 8 | header[6] << 16 | uint32_t(header[7]) << 24);
        if (version < 1)
            std::abort();
    }
    if (entriesIn(dir) != 1 + (exists ? 1 : 0))
        std::abort();
    unlink(index.c_str());
    unlink(source.c_str());
    return 0;
}
