#!/bin/sh
# SPDX-FileCopyrightText: 2026 The libvyrmavsscript developers
# SPDX-License-Identifier: LGPL-2.1-or-later
# Runs scripts/demo with the programs of two builds (the Qt 5 and the Qt 6
# one) and compares every text it writes, byte for byte: the scripts, the
# style files and restyled subtitles, the index version file, the log and
# the demo's own summary; and the demo's ASS and SSA subtitles resampled by
# each build, for the same size and with borders from a 4:3 source video. The two runs' folders and the watermark pictures'
# unique names are normalised; the pictures (rendered by each Qt) and the
# index files (made by makeidx, which has no Qt, from media made anew for
# each run) are left out.
#   tests/comparedemo.sh QT5_BIN QT6_BIN WORK      exit 77 without QT5_BIN
set -eu
[ -x "$1/vyrmavs" ] || { echo "no Qt 5 build: $1/vyrmavs"; exit 77; }
root=$(cd "$(dirname "$0")/.." && pwd -P)
work=$3
rm -rf "$work"
mkdir -p "$work"
run() { # SIDE BIN
    "$root/scripts/demo" --no-setup --bin "$2" --work "$work/$1" >"$work/$1.summary"
    out=$work/$1/examples/out
    for kind in ass ssa; do
        TMPDIR=$out/log "$2/vyrmavs" style "$out/subtitles/showcase.$kind" --resample \
            -o "$out/subtitles/showcase.resampled.$kind" --size 1280x720
        TMPDIR=$out/log "$2/vyrmavs" style "$out/subtitles/showcase.$kind" --resample \
            -o "$out/subtitles/showcase.borders.$kind" --size 1280x720 --source-video 640x480 \
            --aspect borders
    done
    mkdir -p "$work/$1-normalised"
    cp "$work/$1.summary" "$work/$1-normalised/summary"
    (cd "$out" && find . -type f ! -name '*.png' ! -name '*.ffindex' | sort) | while read -r f; do
        mkdir -p "$(dirname "$work/$1-normalised/$f")"
        sed -e "s|$work/$1|@WORK@|g" -e "s|$2|@BIN@|g" \
            -e 's|{[0-9a-f]\{8\}-[0-9a-f]\{4\}-[0-9a-f]\{4\}-[0-9a-f]\{4\}-[0-9a-f]\{12\}}|@UUID@|g' \
            "$out/$f" >"$work/$1-normalised/$f"
    done
    # The summary shows folders inside the repository relative to it.
    sed -i -e "s|$work/$1|@WORK@|g" -e "s|$2|@BIN@|g" -e "s|${work#"$root"/}/$1|@WORK@|g" \
        -e "s|${2#"$root"/}|@BIN@|g" "$work/$1-normalised/summary"
}
run qt5 "$1"
run qt6 "$2"
count=$(find "$work/qt5-normalised" -type f | wc -l)
if ! diff -r "$work/qt5-normalised" "$work/qt6-normalised"; then
    echo "the two builds' demo outputs differ (above: < Qt 5, > Qt 6)"
    exit 1
fi
echo "$count demo outputs are the same with both builds"
