#!/bin/sh
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/, replays each kept corpus
# fuzz/corpus/<target> (and checks that it reaches the functions
# fuzz/reaches.txt names for the target), then runs every target for
# FUZZ_SECONDS (default 30), all at once, with the words of
# fuzz/dict/<target>.dict, on top of its corpus. Fails on any crash, leak,
# sanitizer report or broken invariant; the input that did it is left in
# build-fuzz/crashes/.
# FUZZ_MERGE=1 (after a longer run, e.g. FUZZ_SECONDS=900) merges what the
# run found into fuzz/corpus/<target>: only inputs that reach edges the
# corpus does not (hit counts aside), the smallest of those that reach the
# same.
# FUZZ_TARGETS limits the run to some targets (names as in fuzz/corpus/).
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

targets=${FUZZ_TARGETS:-$(cd "$top/fuzz/corpus" && ls)}
status=0
for t in $targets; do
    log="$out/fuzz-run/$t.replay.log"
    if ! "$out/fuzz/fuzz_$t" -runs=0 -print_coverage=1 "$top/fuzz/corpus/$t" >"$log" 2>&1; then
        echo "fuzz: $t fails on its corpus:" >&2
        tail -n 40 "$log" >&2
        status=1
        continue
    fi
    # Each function the target is for, reached by the corpus.
    found=0
    while read -r name function; do
        [ "$name" = "$t" ] || continue
        found=1
        edges=$(grep -F " $function(" "$log" | sed -n 's/^COVERED_FUNC: hits: [0-9]* edges: \([0-9]*\/[0-9]*\) .*/\1/p' | head -n 1)
        if [ -z "$edges" ]; then
            echo "fuzz: $t never reaches $function" >&2
            status=1
        else
            echo "fuzz: $t reaches $function ($edges edges)"
        fi
    done <<LIST
$(grep -v '^#' "$top/fuzz/reaches.txt")
LIST
    if [ "$found" = 0 ]; then
        echo "fuzz: $t names no function in fuzz/reaches.txt" >&2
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
[ "$status" = 0 ] || exit 1

if [ "${FUZZ_MERGE:-0}" = 1 ]; then
    for t in $targets; do
        before=$(ls "$top/fuzz/corpus/$t" | wc -l)
        if ! "$out/fuzz/fuzz_$t" -merge=1 -use_counters=0 -timeout=10 -rss_limit_mb=2048 \
            "$top/fuzz/corpus/$t" "$out/fuzz-run/$t" >"$out/fuzz-run/$t.merge.log" 2>&1; then
            echo "fuzz: merging $t FAILED:" >&2
            tail -n 40 "$out/fuzz-run/$t.merge.log" >&2
            status=1
            continue
        fi
        echo "fuzz: $t corpus $before -> $(ls "$top/fuzz/corpus/$t" | wc -l) files"
    done
fi
exit "$status"
