#!/bin/sh
# Refreshes the program's translation, translations/lumivex_en.ts, from the
# texts marked in the code: QT_TRANSLATE_NOOP / QCoreApplication::translate
# in the Qt layers, LUMIVEX_TEXT (base/TextMarker.h) in the layers without
# Qt. Run it after adding or changing a text, then give every entry that
# Qt Linguist (or an editor) shows as unfinished its English, and commit the
# .ts; the build compiles it into the program. Texts no longer in the code
# are dropped, and no line numbers are kept, so that a refresh changes only
# what changed.
#
#   scripts/update-translations.sh          refresh the .ts in place
#   scripts/update-translations.sh --check  refresh a copy and fail, naming
#                                           them, when any text has no
#                                           finished English (the tests run it)
#
# LUPDATE names the lupdate to run (default: Qt 6's).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
ts="$root/translations/lumivex_en.ts"
# The window's and the export's texts. app/ is left out: the command lines'
# own texts (usage, option errors, lumivex-render's progress) are written in
# English, the language they speak in every locale.
folders="base picture resources path scene render encode export controls frame form view"

refresh() {
    (cd "$root" && "$lupdate" -silent -no-obsolete -locations none -source-language zh_CN -target-language en \
        -tr-function-alias QT_TRANSLATE_NOOP+=LUMIVEX_TEXT $folders -ts "$1")
}

if [ "${1:-}" != "--check" ]; then
    refresh "$ts"
    exit 0
fi

copy=$(mktemp --suffix=.ts)
trap 'rm -f "$copy"' EXIT
cp "$ts" "$copy"
refresh "$copy"
python3 - "$copy" <<'PYTHON'
import sys
import xml.etree.ElementTree as tree

missing = []
for context in tree.parse(sys.argv[1]).getroot().iter("context"):
    for message in context.iter("message"):
        translation = message.find("translation")
        if translation is None or translation.get("type") in ("unfinished", "vanished", "obsolete") \
                or not (translation.text or "").strip():
            missing.append(message.findtext("source"))
if missing:
    print("texts without a finished English translation (run scripts/update-translations.sh and translate them):")
    for source in missing:
        print("  " + source)
    sys.exit(1)
PYTHON
