#!/usr/bin/env bash
# Checks the files a desktop reads: the desktop entry with
# desktop-file-validate (not even a hint allowed), the AppStream metainfo with
# appstreamcli (no network), that the metainfo launches this desktop entry,
# that each hicolor icon has its folder's size, and that the manual pages
# format without a warning. A check whose tool is missing is said and skipped.
#
#     check_desktop_files.sh SOURCE_DIR
set -euo pipefail
root="$1"
app=io.github.lumivex.Lumivex
desktop="$root/assets/$app.desktop"
metainfo="$root/assets/$app.metainfo.xml"

fail() { echo "FAIL: $*" >&2; exit 1; }

if command -v desktop-file-validate >/dev/null; then
    report=$(desktop-file-validate "$desktop" 2>&1) || { echo "$report"; fail "desktop-file-validate"; }
    [[ -z "$report" ]] || { echo "$report"; fail "desktop-file-validate has remarks"; }
    echo "ok: desktop-file-validate $app.desktop"
else
    echo "note: desktop-file-validate is missing (desktop-file-utils); skipped"
fi

if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
    echo "ok: appstreamcli validate $app.metainfo.xml"
else
    echo "note: appstreamcli is missing (appstream); skipped"
fi

grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo" \
    || fail "the metainfo does not launch $app.desktop"
grep -q '^Exec=lumivex %f$' "$desktop" || fail "the desktop entry does not pass the picture to lumivex"

python3 - "$root/assets/icons/hicolor" <<'PY'
import pathlib, struct, sys
folder = pathlib.Path(sys.argv[1])
sizes = [16, 22, 24, 32, 48, 64, 128, 256]
for size in sizes:
    png = folder / f"{size}x{size}" / "apps" / "lumivex.png"
    data = png.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"FAIL: {png} is no PNG")
    width, height = struct.unpack(">II", data[16:24])
    if (width, height) != (size, size):
        sys.exit(f"FAIL: {png} is {width} x {height}")
if not (folder / "scalable" / "apps" / "lumivex.svg").is_file():
    sys.exit("FAIL: no scalable icon")
print(f"ok: icons {', '.join(map(str, sizes))} and scalable")
PY

if command -v man >/dev/null && command -v groff >/dev/null; then
    for page in "$root"/assets/man/*.1; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
        [[ -z "$warnings" ]] || { echo "$warnings"; fail "$(basename "$page") formats with warnings"; }
    done
    echo "ok: the manual pages format without a warning"
else
    echo "note: man or groff is missing; the manual pages were not formatted"
fi
echo "desktop files passed"
