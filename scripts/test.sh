#!/usr/bin/env bash
# Builds Lumivex with warnings as errors and runs every test (among them the
# package test, which builds the Debian package from its own Release
# configuration and checks it installed in a scratch root); then builds it
# again with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test once more; then runs each fuzzer for a minute. Exits non-zero when
# anything fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/ensure-packages.sh" build run test package
jobs=$(nproc)
# The conversions' test also runs under a German locale (a comma as decimal
# point) when it can be made here.
if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$' && [[ $(id -u) -eq 0 ]]; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "note: could not make the de_DE.UTF-8 locale"
fi

echo "== build and test (warnings are errors)"
cmake -S "$root" -B "$root/build-ci" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMIVEX_WERROR=ON >/dev/null
cmake --build "$root/build-ci" -j "$jobs"
ctest --test-dir "$root/build-ci" --output-on-failure -j "$jobs"

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMIVEX_WERROR=ON \
    -DLUMIVEX_SANITIZE=ON >/dev/null
cmake --build "$root/build-asan" -j "$jobs"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
LSAN_OPTIONS="suppressions=$root/scripts/lsan-system-libraries.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

echo "== fuzz the node list and the picture loader (LUMIVEX_FUZZ_SECONDS each, default 60)"
bash "$root/scripts/fuzz.sh" "${LUMIVEX_FUZZ_SECONDS:-60}"
echo "== all tests passed"
