#!/usr/bin/env bash
# Builds the Debian package and prints the path of the .deb as its last line.
#
#     bash scripts/package.sh [BUILD_DIR]
#
# BUILD_DIR (default build-package) not yet configured: configures a Release
# build without the tests there, builds it and runs `cpack -G DEB`.
# BUILD_DIR already configured (the test command's Release build, say): uses
# that build as it is, after checking that it is one a package may come from
# (Release, hardened, no sanitizers, no compiler launcher); the tests and
# benchmarks it also holds are not installed, so the package is the same.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-package}")"
"$root/scripts/ensure-packages.sh" build package
"$root/scripts/fetch-models.sh"

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
if [[ -f "$build/CMakeCache.txt" ]]; then
    [[ "$(cached CMAKE_BUILD_TYPE)" == Release ]] || { echo "$build is not a Release build" >&2; exit 1; }
    [[ "$(cached LUMIVEX_SANITIZE)" != ON ]] || { echo "$build is built with the sanitizers" >&2; exit 1; }
    [[ "$(cached LUMIVEX_HARDEN)" == ON ]] || { echo "$build is not hardened" >&2; exit 1; }
else
    unset CMAKE_CXX_COMPILER_LAUNCHER
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMIVEX_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1 || { cat "$build/build.log" >&2; exit 1; }
rm -f "$build"/lumivex_*.deb
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
deb=$(ls "$build"/lumivex_*.deb)
echo "$deb"
