#!/usr/bin/env bash
# Builds the Debian package: configures a Release build without the tests
# (BUILD_DIR, default build-package), builds it and runs `cpack -G DEB`.
# Prints the path of the .deb as its last line.
#
#     bash scripts/package.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-package}")"
"$root/scripts/ensure-packages.sh" build package
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMIVEX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1 || { cat "$build/build.log" >&2; exit 1; }
rm -f "$build"/lumivex_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
deb=$(ls "$build"/lumivex_*.deb)
echo "$deb"
