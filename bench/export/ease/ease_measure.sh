#!/usr/bin/env bash
# How an eased video starts, measured on its frames: builds lumivex-render in
# Release (in build-zoombench unless a build folder is named) and runs
# ease_measure.py.
#
# Usage: bench/export/ease/ease_measure.sh [build directory] [-- ease_measure.py options]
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
cmake --build "$build" -j"${JOBS:-2}" --target lumivex-render >"$build/ease-measure-build.log" 2>&1 || {
    tail -30 "$build/ease-measure-build.log" >&2
    exit 1
}
exec /usr/bin/python3 "$here/ease_measure.py" --render "$build/lumivex-render" "$@"
