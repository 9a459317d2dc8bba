#!/usr/bin/env bash
# Builds lumivex-render in Release for the benchmarks that run it from
# outside, with the packages they need, and prints its path.
#
# Usage: bench/export/build-render.sh BUILD_DIRECTORY
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "$1")

"$root/scripts/ensure-packages.sh" build bench >&2
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMIVEX_SANITIZE=OFF >/dev/null
fi
echo "building lumivex-render (Release) in $build" >&2
cmake --build "$build" -j"${JOBS:-2}" --target lumivex-render >"$build/render-build.log" 2>&1 || {
    tail -30 "$build/render-build.log" >&2
    exit 1
}
echo "$build/lumivex-render"
