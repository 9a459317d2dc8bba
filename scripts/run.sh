#!/usr/bin/env bash
# Builds Lumivex (Release) and starts it in the current directory. On a
# machine without a display it renders the sample pan to a video instead and
# says where the video is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "No display found: rendering the sample pan to a video instead of opening the window."
    exec bash "$root/scripts/render-sample.sh"
fi
"$root/scripts/ensure-packages.sh" build run
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-release" >/dev/null
exec "$root/build-release/lumivex" "$@"
