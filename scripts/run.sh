#!/usr/bin/env bash
# Builds Lumivex (Release) and starts it in the current directory.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/ensure-packages.sh" build run
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-release" >/dev/null
exec "$root/build-release/lumivex" "$@"
