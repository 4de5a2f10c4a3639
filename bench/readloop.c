// SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
// SPDX-License-Identifier: LGPL-2.1-or-later
/* The floor of an indexing run: read every packet once and write out what an
 * index keeps of it. makeidx is measured against this loop. */
#include <libavformat/avformat.h>
#include <stdio.h>
#include <stdlib.h>

struct entry
{
    int64_t pts, dts, pos;
    int32_t size, flags, stream;
};

int main(int argc, char **argv)
{
    AVFormatContext *fmt = NULL;
    if (argc != 3 || avformat_open_input(&fmt, argv[1], NULL, NULL) < 0 ||
        avformat_find_stream_info(fmt, NULL) < 0) {
        fprintf(stderr, "usage: readloop SOURCE OUT (source must open)\n");
        return 1;
    }
    size_t count = 0, room = 1 << 16;
    struct entry *entries = malloc(room * sizeof *entries);
    AVPacket *pkt = av_packet_alloc();
    while (entries && av_read_frame(fmt, pkt) >= 0) {
        struct entry *grown =
            count < room ? entries : realloc(entries, (room *= 2) * sizeof *entries);
        if (!grown)
            break;
        entries = grown;
        entries[count++] =
            (struct entry){pkt->pts, pkt->dts, pkt->pos, pkt->size, pkt->flags, pkt->stream_index};
        av_packet_unref(pkt);
    }
    FILE *out = fopen(argv[2], "wb");
    int ok = entries && out && fwrite(entries, sizeof *entries, count, out) == count;
    if (out && fclose(out) != 0)
        ok = 0;
    printf("packets: %zu\n", count);
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    free(entries);
    return ok ? 0 : 1;
}
