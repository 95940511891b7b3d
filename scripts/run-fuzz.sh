#!/bin/sh
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/, replays each seed corpus, then
# runs every target for FUZZ_SECONDS (default 30), all at once, with the words
# of fuzz/dict/<target>.dict. Fails on any crash, leak, sanitizer report or
# broken invariant; the input that did it is left in build-fuzz/crashes/.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build-fuzz"
seconds=${FUZZ_SECONDS:-30}
jobs=${JOBS:-$(nproc)}

"$top/scripts/setup-deps.sh"
CC=clang CXX=clang++ cmake -S "$top" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELORIN_FUZZ=ON -DPELORIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$out" -j"$jobs" --target pelorin_fuzzers

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="abort_on_error=1:strict_string_checks=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
rm -rf "$out/fuzz-run"
mkdir -p "$out/fuzz-run" "$out/crashes"
# The targets' scratch files (a device root each) go to memory when it can.
scratch=$(mktemp -d /dev/shm/pelorin-fuzz.XXXXXX 2>/dev/null || mktemp -d "$out/fuzz-run/tmp.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

targets=$(cd "$top/fuzz/corpus" && ls)
status=0
for t in $targets; do
    if ! "$out/fuzz/fuzz_$t" -runs=0 "$top/fuzz/corpus/$t" >"$out/fuzz-run/$t.replay.log" 2>&1; then
        echo "fuzz: $t fails on its seed corpus:" >&2
        tail -n 40 "$out/fuzz-run/$t.replay.log" >&2
        status=1
    fi
done
[ "$status" = 0 ] || exit 1

for t in $targets; do
    mkdir -p "$out/fuzz-run/$t"
    set --
    [ -f "$top/fuzz/dict/$t.dict" ] && set -- -dict="$top/fuzz/dict/$t.dict"
    "$out/fuzz/fuzz_$t" "$@" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
        -print_final_stats=1 -artifact_prefix="$out/crashes/$t-" \
        "$out/fuzz-run/$t" "$top/fuzz/corpus/$t" >"$out/fuzz-run/$t.log" 2>&1 &
    echo "$! $t" >>"$out/fuzz-run/pids"
done
while read -r pid t; do
    if wait "$pid"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/fuzz-run/$t.log")
        echo "fuzz: $t ok (${runs:-?} runs in ${seconds} s)"
    else
        echo "fuzz: $t FAILED:" >&2
        tail -n 60 "$out/fuzz-run/$t.log" >&2
        status=1
    fi
done <"$out/fuzz-run/pids"
exit "$status"
