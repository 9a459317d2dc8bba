#!/usr/bin/env bash
# The test command.
#
#   bash scripts/test.sh         builds Lumivex in Release with warnings as
#                                errors (programs, tests and benchmarks) and
#                                runs every test, among them the package test,
#                                which makes the Debian package from this same
#                                build and checks it installed in a scratch
#                                root.
#   bash scripts/test.sh --deep  builds it with AddressSanitizer and
#                                UndefinedBehaviorSanitizer (Debug, warnings
#                                as errors) and runs every test once more,
#                                while each fuzzer (clang, libFuzzer) runs for
#                                a minute beside them.
#
# CI (.ci/run) runs the first, then the second. Each exits non-zero when
# anything fails. No compiler launcher (ccache) is used: every run builds
# from what is in the tree. Each stage prints its wall time and, for a build,
# its compile steps and the processor time they took.
# LUMIVEX_FUZZ_SECONDS sets the fuzzing time (default 60 s a fuzzer).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deep=no
case "${1:-}" in
    --deep) deep=yes ;;
    "") ;;
    *) echo "usage: bash scripts/test.sh [--deep]" >&2; exit 2 ;;
esac
started=$SECONDS
# Without root nothing can be installed: the check then only names what is
# missing, at once.
[[ $(id -u) -eq 0 ]] || "$root/scripts/ensure-packages.sh" build run test package
"$root/scripts/ensure-packages.sh" build run
# The face network the proposal uses, checked by its tests and packaged.
"$root/scripts/fetch-models.sh"
jobs=$(nproc)
unset CMAKE_CXX_COMPILER_LAUNCHER
no_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=)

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

# Configures and builds one build folder, then prints how many compile steps
# ran and the processor time of the build (user + system, children
# included), figures that a busy machine does not change the way it changes
# the wall time.
build() {
    local folder=$1 before after
    shift
    cmake -S "$root" -B "$folder" -G Ninja "$@" "${no_launcher[@]}" >/dev/null
    local steps status=0
    steps=$(ninja -C "$folder" -n 2>/dev/null | grep -c 'Building CXX object' || true)
    before=$(awk '{print $16 + $17}' /proc/$$/stat)
    cmake --build "$folder" -j "$jobs" || status=$?
    after=$(awk '{print $16 + $17}' /proc/$$/stat)
    echo "== $steps compile steps in $folder, $(((after - before) / $(getconf CLK_TCK))) s of processor time"
    return $status
}

# The test packages (an X server, lintian, clang for the fuzzers, ...) are
# installed while the first build compiles: on a fresh machine that hides
# most of the install's time.
mkdir -p "$root/build-ci"
packages_log="$root/build-ci/test-packages.log"
"$root/scripts/ensure-packages.sh" test package >"$packages_log" 2>&1 &
packages_pid=$!
wait_for_packages() {
    local status=0
    wait "$packages_pid" || status=$?
    cat "$packages_log"
    if [[ $status -ne 0 ]]; then
        echo "== the packages the tests need are missing (see above)" >&2
        exit 1
    fi
    echo "== the tests' packages ready after $((SECONDS - started)) s"
    # The conversions' test also runs under a German locale (a comma as
    # decimal point) when it can be made here.
    if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$' && [[ $(id -u) -eq 0 ]]; then
        localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "note: could not make the de_DE.UTF-8 locale"
    fi
}

if [[ $deep == no ]]; then
    release_built=no
    stage "build in Release (warnings are errors)" \
        build "$root/build-ci" -DCMAKE_BUILD_TYPE=Release -DLUMIVEX_WERROR=ON && release_built=yes || true
    wait_for_packages
    if [[ $release_built == yes ]]; then
        # Every test at once on every core, the longest first (their COST
        # in tests/), so that no long test starts last.
        stage "test the Release build and its Debian package" \
            ctest --test-dir "$root/build-ci" --output-on-failure -j "$jobs" || true
    fi
else
    asan_built=no fuzz_built=no
    stage "build with AddressSanitizer and UndefinedBehaviorSanitizer" \
        build "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DLUMIVEX_WERROR=ON -DLUMIVEX_SANITIZE=ON \
        && asan_built=yes || true
    wait_for_packages
    stage "build the fuzzers (clang, libFuzzer)" bash "$root/scripts/fuzz.sh" --build-only && fuzz_built=yes || true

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
fi

echo "== $((SECONDS - started)) s in all (load average $(cut -d' ' -f1-3 /proc/loadavg))"
if [[ ${#failed[@]} -ne 0 ]]; then
    printf '== FAILED: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "== all tests passed"
