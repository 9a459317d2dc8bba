#!/usr/bin/env bash
# A story of 20 photos against the 20 single renders of the same shots, in
# one run: the story's time beside the sum of the single renders' times, and
# its peak memory beside the largest single render's and the 1 GiB the export
# promises. Each shot is a 3000 x 2000 JPEG panned and zoomed (about 4 s) in
# the 576 x 324 frame, written at 1280 x 720 (H.264); the story joins them by 500 ms dissolves.
#
# Usage: bench/story/story_bench.sh BUILD_DIR [SHOTS]     (default 20 shots)
# Needs ffmpeg (to make the photos) and /usr/bin/time.
set -euo pipefail
build=$(realpath "$1")
shots=${2:-20}
render=$build/lumivex-render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

nodes='0,0,20,1
-1500,-750,20,1.6
-750,-400,20,1.2'
story=story.txt
: >"$story"
for ((i = 0; i < shots; i++)); do
    ffmpeg -loglevel error -f lavfi -i "testsrc2=size=3000x2000:rate=1,hue=h=$((i * 17))" -frames:v 1 -q:v 3 \
        "photo$i.jpg"
    printf '%s\n' "$nodes" >"nodes$i.txt"
    [[ $i -gt 0 ]] && echo "transition dissolve 500" >>"$story"
    { echo "picture photo$i.jpg"; printf '%s\n' "$nodes"; } >>"$story"
done

measure() { # seconds and peak KiB of one command, which must succeed
    if ! /usr/bin/time -f "%e %M" -o time.txt "$@" >/dev/null 2>err.txt; then
        cat err.txt >&2
        exit 1
    fi
    tail -n 1 time.txt
}

options=(--fit --frame 576x324 --size 1280x720 -q)
singles_seconds=0
singles_peak=0
for ((i = 0; i < shots; i++)); do
    read -r seconds peak < <(measure "$render" "photo$i.jpg" "nodes$i.txt" "single$i.mp4" "${options[@]}")
    singles_seconds=$(echo "$singles_seconds + $seconds" | bc -l)
    ((peak > singles_peak)) && singles_peak=$peak
done
read -r story_seconds story_peak < <(measure "$render" --story "$story" story.mp4 "${options[@]}")
frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 story.mp4)

printf 'story of %d shots (%d frames at 1280x720)\n' "$shots" "$frames"
printf '  time:   story %.1f s   single renders together %.1f s   ratio %.2f\n' "$story_seconds" "$singles_seconds" \
    "$(echo "$story_seconds / $singles_seconds" | bc -l)"
printf '  memory: story %d MiB   largest single render %d MiB   limit 1024 MiB\n' $((story_peak / 1024)) \
    $((singles_peak / 1024))
