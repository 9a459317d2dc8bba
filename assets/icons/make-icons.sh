#!/usr/bin/env bash
# Draws the hicolor PNG icons from the scalable one. Run after changing
# hicolor/scalable/apps/lumivex.svg; the PNG files are kept in the repository
# so that the build needs no drawing tool. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$here/hicolor/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "$here/hicolor/scalable/apps/lumivex.svg" \
        -o "$here/hicolor/${size}x${size}/apps/lumivex.png"
done
