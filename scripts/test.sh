#!/usr/bin/env bash
# Builds Lumivex in Release with warnings as errors (programs, tests and
# benchmarks) and runs every test, among them the package test, which makes
# the Debian package from this same build and checks it installed in a
# scratch root; then builds it with AddressSanitizer and
# UndefinedBehaviorSanitizer (Debug, warnings as errors) and runs every test
# once more, while each fuzzer runs for a minute beside it. Exits non-zero
# when anything fails. No compiler launcher (ccache) is used: every run
# builds from what is in the tree.
#
# Each stage prints its wall time. LUMIVEX_FUZZ_SECONDS sets the fuzzing
# time (default 60 s a fuzzer).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
started=$SECONDS
# Without root nothing can be installed: the check then only names what is
# missing, at once.
[[ $(id -u) -eq 0 ]] || "$root/scripts/ensure-packages.sh" build run test package
"$root/scripts/ensure-packages.sh" build run
jobs=$(nproc)
unset CMAKE_CXX_COMPILER_LAUNCHER
no_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=)

# What only the tests and the package need (an X server, clang for the
# fuzzers, lintian, ...) is downloaded and installed while the Release build
# compiles: on a fresh machine that hides most of the install's time.
mkdir -p "$root/build-ci"
packages_log="$root/build-ci/test-packages.log"
"$root/scripts/ensure-packages.sh" test package >"$packages_log" 2>&1 &
packages_pid=$!

failed=()
# Runs one stage and prints its wall time; a stage that fails is noted and
# the next stages still run, so that one run reports every failure.
stage() {
    local name=$1 begin=$SECONDS status=0
    shift
    echo "== $name"
    "$@" || status=$?
    echo "== $name: $((SECONDS - begin)) s (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    [[ $status -eq 0 ]] || failed+=("$name (exit $status)")
    return $status
}

release_built=no
stage "build in Release (warnings are errors)" bash -c '
    cmake -S "$1" -B "$1/build-ci" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMIVEX_WERROR=ON "${@:3}" >/dev/null
    cmake --build "$1/build-ci" -j "$2"' - "$root" "$jobs" "${no_launcher[@]}" && release_built=yes || true

packages_status=0
wait "$packages_pid" || packages_status=$?
cat "$packages_log"
if [[ $packages_status -ne 0 ]]; then
    echo "== the packages the tests need are missing (see above)" >&2
    exit 1
fi
echo "== the tests' packages ready after $((SECONDS - started)) s"
# The conversions' test also runs under a German locale (a comma as decimal
# point) when it can be made here.
if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$' && [[ $(id -u) -eq 0 ]]; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "note: could not make the de_DE.UTF-8 locale"
fi

if [[ $release_built == yes ]]; then
    stage "test the Release build and its Debian package" \
        ctest --test-dir "$root/build-ci" --output-on-failure -j "$jobs" || true
fi

stage "build with AddressSanitizer and UndefinedBehaviorSanitizer" bash -c '
    cmake -S "$1" -B "$1/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMIVEX_WERROR=ON -DLUMIVEX_SANITIZE=ON \
        "${@:3}" >/dev/null
    cmake --build "$1/build-asan" -j "$2"' - "$root" "$jobs" "${no_launcher[@]}" && asan_built=yes || asan_built=no
stage "build the fuzzers (clang, libFuzzer)" bash "$root/scripts/fuzz.sh" --build-only && fuzz_built=yes || fuzz_built=no

# The fuzzers (one process at a time, one core) run beside the sanitizer
# tests; their report follows the tests'.
seconds="${LUMIVEX_FUZZ_SECONDS:-60}"
fuzz_log="$root/build-fuzz/fuzz/run.log"
if [[ $fuzz_built == yes ]]; then
    echo "== fuzz the node list and the picture loader ($seconds s each) beside the sanitizer tests"
    (stage "fuzz ($seconds s each fuzzer)" bash "$root/scripts/fuzz.sh" --no-build "$seconds") >"$fuzz_log" 2>&1 &
    fuzz_pid=$!
fi
if [[ $asan_built == yes ]]; then
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
    LSAN_OPTIONS="suppressions=$root/scripts/lsan-system-libraries.supp:print_suppressions=0" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        stage "test the sanitizer build" ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" || true
fi
if [[ $fuzz_built == yes ]]; then
    fuzz_status=0
    wait "$fuzz_pid" || fuzz_status=$?
    cat "$fuzz_log"
    [[ $fuzz_status -eq 0 ]] || failed+=("fuzzing (exit $fuzz_status)")
fi

echo "== $((SECONDS - started)) s in all (load average $(cut -d' ' -f1-3 /proc/loadavg))"
if [[ ${#failed[@]} -ne 0 ]]; then
    printf '== FAILED: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "== all tests passed"
