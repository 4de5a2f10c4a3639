#!/bin/sh
# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Makes the small media files that the example projects refer to, in
# examples/media/ or in the folder given (not kept in git). Files that exist
# are left alone.
set -eu
out="${1:-$(dirname "$0")/media}"
mkdir -p "$out"
cd "$out"
command -v ffmpeg >/dev/null 2>&1 || { echo "make-media.sh: ffmpeg is missing (scripts/setup installs it)" >&2; exit 1; }
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
# Four seconds of interlaced-looking test picture with a tone, 720x480.
[ -f clip.mp4 ] || ff -f lavfi -i testsrc=size=720x480:rate=25:duration=4 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 \
    -c:v libx264 -pix_fmt yuv420p -flags +ildct+ilme -c:a aac -shortest clip.mp4
[ -f still.png ] || ff -f lavfi -i smptebars=size=640x360 -frames:v 1 still.png
[ -f tone.wav ] || ff -f lavfi -i sine=frequency=660:sample_rate=44100:duration=3 \
    -ac 2 tone.wav
# A DVD title folder with one two-second title set (MPEG-2 video, AC-3 sound).
[ -f dvd/VIDEO_TS/VTS_01_1.VOB ] || { mkdir -p dvd/VIDEO_TS && ff -f lavfi \
    -i testsrc2=size=720x576:rate=25:duration=2 \
    -f lavfi -i sine=frequency=330:sample_rate=48000:duration=2 \
    -target pal-dvd -shortest -f dvd dvd/VIDEO_TS/VTS_01_1.VOB; }
# Head and tail trailer pictures and the two scrolling-watermark pictures.
[ -f head.png ] || ff -f lavfi -i color=c=navy:size=640x360 -frames:v 1 head.png
[ -f tail.png ] || ff -f lavfi -i color=c=darkgreen:size=640x360 -frames:v 1 tail.png
[ -f mark1.png ] || ff -f lavfi -i color=c=white@0.5:size=96x32,format=rgba -frames:v 1 mark1.png
[ -f mark2.png ] || ff -f lavfi -i color=c=yellow@0.5:size=96x32,format=rgba -frames:v 1 mark2.png
echo "example media in $(pwd)"
