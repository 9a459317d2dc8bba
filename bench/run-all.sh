#!/usr/bin/env bash
# Builds the program and its benchmarks in Release and runs every benchmark
# program, then prints one table of all figures against their targets.
#
# Usage: bench/run-all.sh [build directory]     (default: build-bench)
#
# The detailed output of each program goes to <build>/bench-results/. Needs
# Xvfb (xvfb-run) for the start-up figure, ffmpeg and /usr/bin/time for the
# export figures (EXPORT_REPEATS runs of each, default 3);
# a benchmark whose tool is missing is reported as not run.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-bench}")
results=$build/bench-results
jobs=${JOBS:-2}

generator=()
if [[ ! -f $build/CMakeCache.txt ]] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
fi
"$root/scripts/ensure-packages.sh" build run test bench || exit 1
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DLUMIVEX_SANITIZE=OFF >/dev/null ||
    exit 1
wanted=(lumivex lumivex-render load_bench playback_bench node_list_bench preview_bench startup_bench export_bench)
present=$(cmake --build "$build" --target help 2>/dev/null)
targets=()
for t in "${wanted[@]}"; do
    grep -qw -- "$t" <<<"$present" && targets+=("$t")
done
echo "building ${targets[*]} (Release) in $build"
cmake --build "$build" -j"$jobs" --target "${targets[@]}" >"$build/bench-build.log" 2>&1 || {
    tail -30 "$build/bench-build.log"
    exit 1
}

mkdir -p "$results"
rm -f "$results"/*.log
rows=$results/rows.txt
: >"$rows"
row() { printf '%s|%s|%s|%s\n' "$1" "$2" "$3" "$4" >>"$rows"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
have() { [[ -x $build/bench/$1 || -x $build/bench/export/$1 ]]; }

# Runs one program, showing and keeping its output.
run() {
    local name=$1
    shift
    echo
    echo "=== $name (load average $(load)) ==="
    "$@" 2>"$results/$name.err" | tee "$results/$name.log"
}

load_at_start=$(load)

if have load_bench; then
    run load "$build/bench/load_bench"
    # Rows look like: 6000x4000 jpeg part|whole <file MiB> | <load ms> <full ms> <ratio> | <load +MiB> <full +MiB> | ...
    awk -F'|' '$1 ~ /^[0-9]+x[0-9]+ / {
        split($1, a, " "); split($2, b, " "); split($3, c, " ");
        kind = toupper(a[2]); whole = (a[3] == "whole");
        if (whole && kind == "PNG") {
            met = (c[1] <= 32) ? "met" : "MISSED";
            printf "loading an %s %s shown whole (read whole)|%.0f ms (%.2f x a full read), +%.1f MiB|<= 32 MiB|%s\n",
                a[1], kind, b[1], b[3], c[1], met
        } else if (whole) {
            met = (b[3] <= 0.3 && c[1] <= 32) ? "met" : "MISSED";
            printf "loading a %s %s shown whole (check box on)|%.0f ms (%.2f x a full read), +%.1f MiB|<= 0.3 x full read, <= 32 MiB|%s\n",
                a[1], kind, b[1], b[3], c[1], met
        } else {
            met = (b[3] <= 0.3 && c[1] <= 16) ? "met" : "MISSED";
            printf "loading a %s %s|%.0f ms (%.2f x a full read), +%.1f MiB|<= 0.3 x full read, <= 16 MiB|%s\n",
                a[1], kind, b[1], b[3], c[1], met
        } }
        $1 == "floor" { split($2, a, " ");
            printf "least decode of that %s %s: libjpeg at 1/8, which still reads every coefficient|%.0f ms (%.2f x a full read)|(for comparison)|\n",
                a[1], toupper(a[2]), $3, $4 }' "$results/load.log" >>"$rows"
else
    row "loading" "not built" "" "not run"
fi

if have playback_bench; then
    QT_QPA_PLATFORM=offscreen run playback "$build/bench/playback_bench"
    grep '^summary|' "$results/playback.log" | cut -d'|' -f2- >>"$rows"
else
    row "playback" "not built" "" "not run"
fi

if have node_list_bench; then
    QT_QPA_PLATFORM=offscreen run node-list "$build/bench/node_list_bench"
    grep '^summary|' "$results/node-list.log" | cut -d'|' -f2- >>"$rows"
else
    row "node list at 32767 lines" "not built" "" "not run"
fi

if have preview_bench; then
    run preview "$build/bench/preview_bench"
    grep '^summary|' "$results/preview.log" | cut -d'|' -f2- >>"$rows"
else
    row "export preview on a slider move" "not built" "" "not run"
fi

if have startup_bench && command -v xvfb-run >/dev/null; then
    # From an empty directory, so that the file list is the same every run.
    empty=$(mktemp -d)
    (cd "$empty" && run startup xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$build/bench/startup_bench" "$build/lumivex")
    rmdir "$empty"
    grep '^summary|' "$results/startup.log" | cut -d'|' -f2- >>"$rows"
else
    row "start-up" "not built or no xvfb-run" "" "not run"
fi

if have export_bench && command -v ffmpeg >/dev/null && [[ -x /usr/bin/time ]]; then
    run export "$build/bench/export/export_bench" "${EXPORT_REPEATS:-3}"
    if grep -q '^summary|' "$results/export.log"; then
        grep '^summary|' "$results/export.log" | cut -d'|' -f2- >>"$rows"
    else
        row "export" "see $results/export.log" "" "?"
    fi
elif [[ -d $root/bench/export ]]; then
    row "export" "not built, or no ffmpeg or /usr/bin/time" "" "not run"
fi

if [[ -x $build/lumivex-render ]] && command -v ffmpeg >/dev/null; then
    run gif bash "$root/bench/export/gif_quality.sh" "$build/lumivex-render"
    # Lines look like: gif|<who>|<fps>|<frames>|<PSNR dB>|<size MiB>
    awk -F'|' '$1 == "gif" { psnr[$2] = $5; size[$2] = $6; fps = $3 }
        END {
            if (!("lumivex" in psnr)) exit
            met = (psnr["lumivex"] >= psnr["ffmpeg"] - 1) ? "met" : "MISSED"
            printf "GIF against the PNG frames, sample pan at %s fps|%.2f dB PSNR, %.1f MiB (ffmpeg palettegen + paletteuse: %.2f dB, %.1f MiB)|within 1 dB of ffmpeg|%s\n",
                fps, psnr["lumivex"], size["lumivex"], psnr["ffmpeg"], size["ffmpeg"], met }' \
        "$results/gif.log" >>"$rows"
else
    row "GIF quality" "not built or no ffmpeg" "" "not run"
fi

echo
echo "=== All figures ==="
echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //');" \
    "load average $load_at_start at start, $(load) at end; Release build, offscreen Qt platform for playback,"
echo "Xvfb for start-up. Detailed output: $results/"
echo
echo "| Figure | Measured | Target | |"
echo "|---|---|---|---|"
while IFS='|' read -r figure measured target met; do
    echo "| $figure | $measured | $target | $met |"
done <"$rows"
