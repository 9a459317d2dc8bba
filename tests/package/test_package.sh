#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh: BUILD_DIR as it is when it is
# a configured Release build, else a Release build of its own there),
# unpacks it into a scratch root and checks it as an installed program:
# its control fields, its files, the hardening of both programs, that no path
# of the source or build tree is compiled into them, that the installed
# lumivex shows its installed help document in its help window and
# lumivex-render renders the installed example; then runs lintian on it when lintian is there (no error allowed).
#
#     test_package.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$1"

fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$(bash "$root/scripts/package.sh" "$build" | tail -n 1)
[[ -f "$deb" ]] || fail "scripts/package.sh made no package"
echo "package: $deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
usr="$scratch/root/usr"

# Control fields: the libraries from shlibdeps, the run-time plugins and font.
control=$(dpkg-deb -f "$deb" Package Version Architecture Depends Recommends Section)
echo "$control"
depends=$(dpkg-deb -f "$deb" Depends)
for wanted in qt6-qpa-plugins qt6-translations-l10n fonts-wqy-microhei opencv-data libqt6widgets6 libqt6gui6 libavcodec libavformat libswscale libpng16-16; do
    [[ ",$depends" == *[\ ,]$wanted* ]] || fail "Depends lacks $wanted: $depends"
done
[[ "$(dpkg-deb -f "$deb" Recommends)" == *xdg-utils* ]] || fail "xdg-utils is not recommended"
echo "ok: control fields"

# Files.
app=io.github.lumivex.Lumivex
files=(bin/lumivex bin/lumivex-render share/lumivex/说明.html
       share/applications/$app.desktop share/metainfo/$app.metainfo.xml
       share/icons/hicolor/scalable/apps/lumivex.svg
       share/man/man1/lumivex.1.gz share/man/man1/lumivex-render.1.gz
       share/doc/lumivex/copyright share/doc/lumivex/changelog.Debian.gz
       share/doc/lumivex/examples/landscape.jpg share/doc/lumivex/examples/nodes.txt
       share/lumivex/face_detection_back_256x256_barracuda.onnx)
for size in 16 22 24 32 48 64 128 256; do
    files+=("share/icons/hicolor/${size}x${size}/apps/lumivex.png")
done
for file in "${files[@]}"; do
    [[ -s "$usr/$file" ]] || fail "the package lacks /usr/$file"
done
head -n 1 "$usr/share/doc/lumivex/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "the copyright file is not machine-readable"
grep -q '^License: GPL-3.0-or-later' "$usr/share/doc/lumivex/copyright" || fail "the copyright file names no GPL-3.0-or-later"
grep -q '^License: Apache-2.0' "$usr/share/doc/lumivex/copyright" || fail "the copyright file names no licence for the face network"
gzip -t "$usr"/share/man/man1/*.gz "$usr/share/doc/lumivex/changelog.Debian.gz"
# The example is the sample as it is, and the manual pages name it.
examples="$usr/share/doc/lumivex/examples"
cmp -s "$examples/landscape.jpg" "$root/assets/sample/landscape.jpg" || fail "the example picture is not the sample"
cmp -s "$examples/nodes.txt" "$root/assets/sample/nodes.txt" || fail "the example node list is not the sample's"
for page in lumivex lumivex-render; do
    for name in landscape.jpg nodes.txt; do
        zcat "$usr/share/man/man1/$page.1.gz" | sed 's/\\-/-/g' | grep -qF "/usr/share/doc/lumivex/examples/$name" \
            || fail "the manual page $page(1) does not name /usr/share/doc/lumivex/examples/$name"
    done
done
echo "ok: ${#files[@]} files in place; the manual pages name the examples"

# Hardening: the four properties hardening-check (devscripts) reports, or the
# same read with readelf where it is missing.
for program in "$usr/bin/lumivex" "$usr/bin/lumivex-render"; do
    if command -v hardening-check >/dev/null; then
        report=$(hardening-check "$program" || true)
        for property in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
                        "Read-only relocations" "Immediate binding"; do
            grep -q "^ $property: yes" <<<"$report" || { echo "$report"; fail "$program: $property is not yes"; }
        done
    else
        readelf -h "$program" | grep -q 'Type:.*DYN' || fail "$program is not position-independent"
        readelf -l "$program" | grep -q GNU_RELRO || fail "$program has no RELRO segment"
        readelf -d "$program" | grep -q 'FLAGS.*NOW' || fail "$program is not bound at start"
        readelf --dyn-syms "$program" | grep -q __stack_chk_fail || fail "$program has no stack protector"
        readelf --dyn-syms "$program" | grep -qE '__\w+_chk' || fail "$program has no fortified calls"
    fi
done
echo "ok: both programs are PIE, stack-protected, fortified, with full RELRO"

# No path of the source or build tree is compiled in.
for program in "$usr/bin/lumivex" "$usr/bin/lumivex-render"; do
    for tree in "$root" "$build"; do
        if strings "$program" | grep -qF "$tree"; then
            fail "$program holds the path $tree"
        fi
    done
done
echo "ok: no source or build path inside the programs"

# The installed lumivex-render renders the installed example.
"$usr/bin/lumivex-render" "$examples/landscape.jpg" "$examples/nodes.txt" \
    "$scratch/sample.mp4" >/dev/null 2>"$scratch/render.log" || { cat "$scratch/render.log"; fail "lumivex-render failed"; }
if command -v ffprobe >/dev/null; then
    size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height,nb_frames -of csv=p=0 "$scratch/sample.mp4")
    [[ "$size" == 576,432,* && "${size##*,}" -gt 100 ]] || fail "the sample video is $size (width,height,frames)"
    echo "ok: the installed lumivex-render rendered the sample: $size (width,height,frames)"
else
    [[ -s "$scratch/sample.mp4" ]] || fail "no sample video"
    echo "ok: the installed lumivex-render rendered the sample"
fi

[[ -n "$(find "$usr/lib" -path '*/lumivex/lumivex-sight.so' 2>/dev/null)" ]] || fail "the package lacks the picture search module"
# The installed lumivex-render finds the installed picture search
# (from its own place) and proposes a list for the example that renders.
"$usr/bin/lumivex-render" --propose "$examples/landscape.jpg" >"$scratch/proposed.txt" 2>"$scratch/propose.log" \
    || { cat "$scratch/propose.log"; fail "lumivex-render --propose failed"; }
[[ $(wc -l <"$scratch/proposed.txt") -ge 2 ]] || fail "the proposed list has fewer than two nodes"
# ... with the installed face network, not the cascade it falls back on.
! grep -q cascade "$scratch/propose.log" || { cat "$scratch/propose.log"; fail "the installed face network was not used"; }
"$usr/bin/lumivex-render" "$examples/landscape.jpg" - "$scratch/proposed.gif" --frame 320x240 --fps 5 \
    <"$scratch/proposed.txt" >/dev/null 2>"$scratch/render.log" || { cat "$scratch/render.log"; fail "the proposed list did not render"; }
echo "ok: the installed lumivex-render proposed a list for the example and rendered it"

# The installed lumivex shows its own help document in its help window, not
# one in the current directory, and starts no browser for it.
python3 "$here/check_installed_help.py" "$usr/bin/lumivex" "$usr/share/lumivex/说明.html"

if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>&1 || true
    grep -v 'running with root privileges' "$scratch/lintian.txt" || true
    if grep -q '^E:' "$scratch/lintian.txt"; then
        fail "lintian reports errors"
    fi
    echo "ok: lintian reports no error"
else
    echo "note: lintian is not installed; the package was not linted"
fi
echo "package test passed"
