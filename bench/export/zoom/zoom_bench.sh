#!/usr/bin/env bash
# Zoom against zoompan, in one run: builds lumivex-render in Release (in
# build-zoombench unless a build folder is named), makes the test charts,
# renders them with Lumivex, FFmpeg's zoompan (plain and after a 4x scale)
# and an ideal renderer, and prints one table of the figures.
#
# Usage: bench/export/zoom/zoom_bench.sh [build directory] [-- zoom_bench.py options]
#   e.g. zoom_bench.sh build-zoombench -- --no-cost --work /tmp/zoom
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=$(realpath -m "${1:-$root/build-zoombench}")
[[ $# -gt 0 ]] && shift
[[ ${1:-} == -- ]] && shift

"$root/scripts/ensure-packages.sh" build bench
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMIVEX_SANITIZE=OFF >/dev/null
fi
echo "building lumivex-render (Release) in $build" >&2
cmake --build "$build" -j"${JOBS:-2}" --target lumivex-render >"$build/zoom-bench-build.log" 2>&1 || {
    tail -30 "$build/zoom-bench-build.log" >&2
    exit 1
}
echo "load average before the renders: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
# Debian's Python, whatever python3 comes first on PATH: numpy is its package.
exec /usr/bin/python3 "$here/zoom_bench.py" --render "$build/lumivex-render" "$@"
