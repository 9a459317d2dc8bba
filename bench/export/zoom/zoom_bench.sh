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

render=$("$root/bench/export/build-render.sh" "$build")
echo "load average before the renders: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
# Debian's Python, whatever python3 comes first on PATH: numpy is its package.
exec /usr/bin/python3 "$here/zoom_bench.py" --render "$render" "$@"
