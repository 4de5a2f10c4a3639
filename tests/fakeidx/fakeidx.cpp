// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// A stand-in for the indexing tool whose behaviour each test chooses.
//
// Version query (--verion): prints FAKEIDX_VERSION_OUTPUT (C escapes \n, \0
// and \\ understood; default "version:4\n") in one write and exits with
// FAKEIDX_VERSION_EXIT (default 0). FAKEIDX_VERSION_MODE=crash aborts
// instead. With FAKEIDX_VERSION_HANG_ONCE=PATH the first call creates PATH
// and hangs; later calls answer.
//
// Index run (... SOURCE INDEX): the first line of SOURCE says what to do:
//   good [TYPE]  write a valid index (version FAKEIDX_INDEX_VERSION, default
//                4; frame-rate type TYPE, default 0) and exit 0
// Every index it writes records the source's size and modification time at
// offsets 16 and 24, as makeidx does.
//   failvalid    write a valid index and exit 3
//   stale        write an index of version 3 and exit 0
//   short        write 50 bytes and exit 0
//   none         write nothing and exit 0
//   fail         write nothing and exit 3
//   crash        abort
//   hang         write a partial index, then wait until killed
//   hangtemp     as makeidx does while it writes: hold INDEX.partial, remove
//                it on SIGTERM (then exit 1), else wait until killed
//   stubborn     ignore SIGTERM and wait until killed
//   progress     print many progress lines, then as good
//
// FAKEIDX_INDEX_DELAY_MS: an index run waits so long before it writes, as a
// real run takes a while; a test that looks at a running index sets it.
//
// Every call appends one line to FAKEIDX_LOG if set: its pid, then its
// arguments, separated by tabs.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void logCall(int argc, char **argv)
{
    const char *log = std::getenv("FAKEIDX_LOG");
    if (!log || !*log)
        return;
    std::string line = std::to_string(getpid());
    for (int i = 1; i < argc; ++i)
        line += std::string("\t") + argv[i];
    line += "\n";
    FILE *f = std::fopen(log, "a");
    if (!f)
        return;
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

std::string unescape(const char *text)
{
    std::string out;
    for (const char *p = text; *p; ++p) {
        if (*p != '\\' || !p[1]) {
            out += *p;
            continue;
        }
        ++p;
        out += *p == 'n' ? '\n' : *p == '0' ? '\0' : *p;
    }
    return out;
}

int envInt(const char *name, int fallback)
{
    const char *v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// No core file: a test writes nothing outside its temporary directories.
[[noreturn]] void crash()
{
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    std::abort();
}

[[noreturn]] void hang()
{
    for (;;)
        pause();
}

int versionQuery()
{
    const char *flag = std::getenv("FAKEIDX_VERSION_HANG_ONCE");
    if (flag && *flag && access(flag, F_OK) != 0) {
        if (FILE *f = std::fopen(flag, "w"))
            std::fclose(f);
        hang();
    }
    const char *mode = std::getenv("FAKEIDX_VERSION_MODE");
    if (mode && !std::strcmp(mode, "crash"))
        crash();
    const char *output = std::getenv("FAKEIDX_VERSION_OUTPUT");
    const std::string text = unescape(output ? output : "version:4\\n");
    if (!text.empty() && write(STDOUT_FILENO, text.data(), text.size()) < 0)
        return 9;
    return envInt("FAKEIDX_VERSION_EXIT", 0);
}

// The source of the run, for the size and time in the header.
struct stat gSource;

char gPartial[4096];

void removePartial(int)
{
    unlink(gPartial);
    _exit(1);
}

bool writeIndex(const char *path, int32_t version, int32_t type, size_t size)
{
    unsigned char data[256] = {};
    std::memcpy(data, "FAKE", 4);
    for (int i = 0; i < 4; ++i) {
        data[4 + i] = static_cast<unsigned char>(uint32_t(version) >> (8 * i));
        data[88 + i] = static_cast<unsigned char>(uint32_t(type) >> (8 * i));
    }
    for (int i = 0; i < 8; ++i) {
        data[16 + i] = static_cast<unsigned char>(uint64_t(gSource.st_size) >> (8 * i));
        data[24 + i] = static_cast<unsigned char>(uint64_t(gSource.st_mtime) >> (8 * i));
    }
    // A stop waits until the index is whole, as makeidx's rename makes it
    // for the real tool: the tests' "nothing half-written" is the library's.
    sigset_t stops, previous;
    sigemptyset(&stops);
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stops, sig);
    sigprocmask(SIG_BLOCK, &stops, &previous);
    FILE *f = std::fopen(path, "wb");
    bool ok = f && std::fwrite(data, 1, size, f) == size;
    ok = f && std::fclose(f) == 0 && ok;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

int indexRun(const char *source, const char *index)
{
    char line[256] = {};
    FILE *f = std::fopen(source, "r");
    if (!f) {
        std::fprintf(stderr, "fakeidx: cannot open %s\n", source);
        return 1;
    }
    if (!std::fgets(line, sizeof line, f))
        line[0] = 0;
    if (fstat(fileno(f), &gSource) != 0)
        gSource = {};
    std::fclose(f);
    char word[64] = {};
    int type = 0;
    std::sscanf(line, "%63s %d", word, &type);
    const int version = envInt("FAKEIDX_INDEX_VERSION", 4);
    usleep(useconds_t(std::max(0, envInt("FAKEIDX_INDEX_DELAY_MS", 0))) * 1000);
    const std::string w = word;
    if (w == "progress") {
        for (int i = 0; i < 200000; ++i)
            std::printf("progress:%d\n", i % 101);
        std::fflush(stdout);
    }
    if (w == "good" || w == "progress" || w.empty())
        return writeIndex(index, version, type, 128) ? 0 : 1;
    if (w == "failvalid")
        return writeIndex(index, version, type, 128) ? 3 : 1;
    if (w == "stale")
        return writeIndex(index, 3, type, 128) ? 0 : 1;
    if (w == "short")
        return writeIndex(index, version, type, 50) ? 0 : 1;
    if (w == "none")
        return 0;
    if (w == "fail")
        return 3;
    if (w == "crash")
        crash();
    if (w == "hangtemp") {
        std::snprintf(gPartial, sizeof gPartial, "%s.partial", index);
        std::signal(SIGTERM, removePartial);
        if (!writeIndex(gPartial, 0, 0, 40))
            return 1;
        hang();
    }
    if (w == "stubborn") {
        std::signal(SIGTERM, SIG_IGN);
        hang();
    }
    if (w == "hang") {
        writeIndex(index, 0, 0, 40);
        hang();
    }
    std::fprintf(stderr, "fakeidx: unknown behaviour %s\n", word);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    logCall(argc, argv);
    if (argc == 2 && !std::strcmp(argv[1], "--verion"))
        return versionQuery();
    if (argc < 3)
        return 2;
    return indexRun(argv[argc - 2], argv[argc - 1]);
}
