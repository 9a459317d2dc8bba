#!/usr/bin/env bash
# Compares two Release builds of Lumivex (for example the last release and
# the working tree) on the figures a restructuring must not move, in one run,
# the two builds taking turns so that the machine's load falls on both alike:
#   - the headless timeline of a 32,767-line node list (node_list_bench timeline)
#   - the tick cost at the largest holder (playback_bench cost)
#   - export speed: lumivex-render's frames per second for the sample pan as
#     PNG frames, and for a fitted photo at 1280 x 720 as MP4
#
# Usage: bench/compare-builds.sh OLD_BUILD NEW_BUILD [ROUNDS]   (default 3 rounds)
# Each build needs lumivex-render and bench/{node_list_bench,playback_bench}.
set -uo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
rounds=${3:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

# A 2400 x 1800 photo-like picture and a short pan across it.
convert -size 2400x1800 plasma:fractal -seed 7 "$work/photo.jpg" 2>/dev/null ||
    convert -size 2400x1800 gradient:red-blue "$work/photo.jpg"
printf '0,0,10\r\n-900,-450,10\r\n-300,-1200,10\r\n' >"$work/photo.txt"

seconds() { # command...: wall seconds of one run
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || echo "failed: $*" >&2
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

for round in $(seq "$rounds"); do
    for side in old new; do
        build=${!side}
        timeline=$("$build/bench/node_list_bench" timeline 2>/dev/null | sed -n 's/.*laid out in \([0-9.]*\) ms.*/\1/p')
        cost=$("$build/bench/playback_bench" 300 cost 2>/dev/null | grep "^summary|tick cost" | cut -d"|" -f2,3 | sed "s/tick cost (handler + repaint), //" | tr "\n" " ")
        rm -rf "$work/frames"
        png=$(seconds "$build/lumivex-render" "$root/assets/sample/landscape.jpg" "$root/assets/sample/nodes.txt" \
            "$work/frames" --quiet)
        pngframes=$(ls "$work/frames" | wc -l)
        mp4=$(seconds "$build/lumivex-render" "$work/photo.jpg" "$work/photo.txt" "$work/pan.mp4" \
            --frame 576x324 --size 1280x720 --fit --quiet)
        mp4frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
            -of csv=p=0 "$work/pan.mp4")
        printf '%s round %d: timeline %s ms | sample PNG %d frames %.1f fps | photo MP4 %d frames %.1f fps | tick %s\n' \
            "$side" "$round" "$timeline" "$pngframes" "$(echo "$pngframes / $png" | bc -l)" \
            "$mp4frames" "$(echo "$mp4frames / $mp4" | bc -l)" "$cost"
    done
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
