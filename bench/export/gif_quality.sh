#!/usr/bin/env bash
# GIF quality of the export: renders one pan as PNG frames and as a GIF with
# lumivex-render, then measures with ffmpeg's psnr filter how far each GIF
# frame is from its PNG frame (PSNR over R, G and B, mean of all frames) and
# the GIF's size. For comparison, the same PNG frames also go through the
# ffmpeg program's own palettegen + paletteuse.
#
# Usage: gif_quality.sh LUMIVEX-RENDER [PICTURE NODES.txt] [--fps N] [--frame WxH]
# Prints one line per GIF: "gif|<who>|<fps>|<frames>|<PSNR dB>|<size MiB>".
set -euo pipefail

render=$(realpath "$1")
shift
root=$(cd "$(dirname "$0")/../.." && pwd)
picture=$root/assets/sample/landscape.jpg
nodes=$root/assets/sample/nodes.txt
if [[ $# -ge 2 && $1 != --* ]]; then
    picture=$(realpath "$1")
    nodes=$(realpath "$2")
    shift 2
fi
fps=30
options=()
while [[ $# -gt 0 ]]; do
    case $1 in
    --fps) fps=$2; shift 2 ;;
    *) options+=("$1"); shift ;;
    esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$render" "$picture" "$nodes" "$work/frames/" --fps "$fps" "${options[@]}" >/dev/null 2>"$work/frames.log"
"$render" "$picture" "$nodes" "$work/lumivex.gif" --fps "$fps" "${options[@]}" >/dev/null 2>"$work/gif.log"
ffmpeg -v error -framerate "$fps" -i "$work/frames/frame-%05d.png" \
    -lavfi "split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=dither=sierra2_4a" \
    -loop 0 "$work/ffmpeg.gif"

frames=$(find "$work/frames" -name 'frame-*.png' | wc -l)

# Frame i of the GIF against PNG frame i, whatever each frame's delay.
psnr() {
    ffmpeg -nostats -i "$1" -framerate "$fps" -i "$work/frames/frame-%05d.png" -lavfi \
        "[0:v]setpts=N/TB,format=rgb24[g];[1:v]setpts=N/TB,format=rgb24[p];[g][p]psnr" -f null - 2>&1 |
        grep -oE 'average:[0-9.inf]+' | tail -1 | cut -d: -f2
}
gif_frames() {
    ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"
}
mib() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1048576 }'; }

for who in lumivex ffmpeg; do
    gif=$work/$who.gif
    n=$(gif_frames "$gif")
    [[ $n == "$frames" ]] || echo "warning: $who.gif has $n frames, the PNG sequence $frames" >&2
    echo "gif|$who|$fps|$n|$(psnr "$gif")|$(mib "$gif")"
done
