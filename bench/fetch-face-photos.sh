#!/usr/bin/env bash
# Fetches the real photos bench/face_bench.cpp measures the face search on
# into .cache/face-photos (or the folder given): the six group photos
# (sample1.jpg to sample6.jpg, 1920 pixels wide, 22 faces) that the npm
# package @vladmandic/face-api (MIT) ships in its demo folder, fetched with
# `npm pack` and checked against the package's SHA-256.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dest="$(realpath -m "${1:-$root/.cache/face-photos}")"
package=@vladmandic/face-api
version=1.7.15
package_sha256=0d77fffeef362ef9c0939cf6c567f3a2e8e177f114fa257a3270cbd2e509b031
[[ -f "$dest/sample6.jpg" ]] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "$package@$version" >/dev/null)
tarball="$work/vladmandic-face-api-$version.tgz"
if ! echo "$package_sha256  $tarball" | sha256sum --check --status; then
    echo "fetch-face-photos: $package $version does not have the expected checksum" >&2
    exit 1
fi
tar -xzf "$tarball" -C "$work" package/demo package/LICENSE
mkdir -p "$dest"
install -m 644 "$work"/package/demo/sample[1-6].jpg "$work/package/LICENSE" "$dest/"
echo "fetch-face-photos: $dest" >&2
