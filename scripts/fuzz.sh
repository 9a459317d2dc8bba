#!/usr/bin/env bash
# Builds the fuzzers of fuzz/ with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for the given number of seconds
# (default 60). Exits non-zero when a fuzzer finds a crash, a hang, a leak, a
# sanitizer report or a broken rule of the window; the input that caused it is
# kept in build-fuzz/fuzz/findings/ and the fuzzer's log beside it.
#
#   scripts/fuzz.sh                 each fuzzer for 60 s
#   scripts/fuzz.sh 3600 fuzz_picture   one fuzzer for an hour
#   scripts/fuzz.sh --build-only    build the fuzzers, run none
#   scripts/fuzz.sh --no-build 60   run the fuzzers built before
#
# The corpus grows in build-fuzz/fuzz/corpus/ and is reused by the next run.
# To replay one input: build-fuzz/fuzz/fuzz_picture FILE
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_step=yes run_step=yes
case "${1:-}" in
    --build-only) run_step=no; shift ;;
    --no-build) build_step=no; shift ;;
esac
seconds="${1:-60}"
shift || true
fuzzers=("$@")
[[ ${#fuzzers[@]} -eq 0 ]] && fuzzers=(fuzz_node_list fuzz_picture)
build="$root/build-fuzz"
out="$build/fuzz"

if ! command -v clang++ >/dev/null || ! echo 'int main(){}' | clang++ -x c++ -fsanitize=fuzzer-no-link,address - -o /dev/null 2>/dev/null; then
    echo "Fuzzing needs clang with its sanitizer and libFuzzer runtimes:" >&2
    echo "  sudo apt-get install -y clang libclang-rt-14-dev llvm" >&2
    exit 1
fi

if [[ $build_step == yes ]]; then
    echo "== build the fuzzers with clang"
    unset CMAKE_CXX_COMPILER_LAUNCHER
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_COMPILER_LAUNCHER= -DLUMIVEX_FUZZ=ON -DLUMIVEX_UNITY=OFF >/dev/null
    cmake --build "$build" -j "$(nproc)" --target "${fuzzers[@]}" make_picture_seeds
fi
[[ $run_step == yes ]] || exit 0

rm -rf "$out/seeds/picture"
mkdir -p "$out/seeds/picture" "$out/findings"
"$out/make_picture_seeds" "$out/seeds/picture"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-system-libraries.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=0
summary=()
for fuzzer in "${fuzzers[@]}"; do
    case "$fuzzer" in
        fuzz_node_list) seeds="$root/fuzz/seeds/node_list"; options=(-max_len=4200 -timeout=10) ;;
        fuzz_picture) seeds="$out/seeds/picture"; options=(-max_len=32768 -timeout=20) ;;
        *) echo "unknown fuzzer: $fuzzer" >&2; exit 2 ;;
    esac
    corpus="$out/corpus/$fuzzer"
    log="$out/findings/$fuzzer.log"
    mkdir -p "$corpus"
    echo "== $fuzzer for $seconds s (log: $log)"
    status=0
    "$out/$fuzzer" "${options[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$out/findings/$fuzzer-" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
    stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
    files=$(find "$corpus" -type f | wc -l)
    bytes=$(du -sb "$corpus" | cut -f1)
    if [[ $status -eq 0 ]]; then
        result="no finding"
    else
        result="FOUND A FAULT (exit $status)"
        failed=1
        grep -E "ERROR:|runtime error|rule broken|hang:|Test unit written" "$log" | head -20 >&2 || true
    fi
    summary+=("$(printf '%-15s %6s s %9s runs %7s exec/s %6s files %9s bytes %6s MB peak  %s' "$fuzzer" \
        "$seconds" "$(stat number_of_executed_units)" "$(stat average_exec_per_sec)" "$files" "$bytes" \
        "$(stat peak_rss_mb)" "$result")")
done

echo "== fuzzing summary"
printf '%s\n' "${summary[@]}"
exit $failed
