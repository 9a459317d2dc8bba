#!/usr/bin/env bash
# How an eased video starts, measured on its frames: builds lumivex-render in
# Release (in build-zoombench unless a build folder is named) and runs
# ease_measure.py.
#
# Usage: bench/export/ease/ease_measure.sh [build directory] [-- ease_measure.py options]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=$(realpath -m "${1:-$root/build-zoombench}")
[[ $# -gt 0 ]] && shift
[[ ${1:-} == -- ]] && shift

render=$("$root/bench/export/build-render.sh" "$build")
exec /usr/bin/python3 "$here/ease_measure.py" --render "$render" "$@"
