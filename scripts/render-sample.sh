#!/usr/bin/env bash
# Renders the sample pan (assets/sample) to a video without any display and
# prints where the video is. Builds lumivex-render first when needed.
#   scripts/render-sample.sh [OUTPUT]     (default: out/sample.mp4; .gif or a folder work too)
# LUMIVEX_BUILD_DIR chooses the build folder (default: build-release).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
output="${1:-$root/out/sample.mp4}"
build="${LUMIVEX_BUILD_DIR:-$root/build-release}"
"$root/scripts/ensure-packages.sh" build run
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target lumivex-render >/dev/null
mkdir -p "$(dirname "$output")"
"$build/lumivex-render" "$root/assets/sample/landscape.jpg" "$root/assets/sample/nodes.txt" "$output" >/dev/null
echo "Sample video: $output"
