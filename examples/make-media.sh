#!/bin/sh
# Makes the small media files that the example projects refer to, in
# examples/media/ (not kept in git). Files that exist are left alone.
set -eu
cd "$(dirname "$0")"
mkdir -p media
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
# Four seconds of interlaced-looking test picture with a tone, 720x480.
[ -f media/clip.mp4 ] || ff -f lavfi -i testsrc=size=720x480:rate=25:duration=4 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 \
    -c:v libx264 -pix_fmt yuv420p -flags +ildct+ilme -c:a aac -shortest media/clip.mp4
[ -f media/still.png ] || ff -f lavfi -i smptebars=size=640x360 -frames:v 1 media/still.png
[ -f media/tone.wav ] || ff -f lavfi -i sine=frequency=660:sample_rate=44100:duration=3 \
    -ac 2 media/tone.wav
echo "example media in $(pwd)/media"
