#!/bin/sh
# Builds everything and runs every test: once as a normal build (build/) and
# once with AddressSanitizer, UndefinedBehaviorSanitizer and leak detection
# (build-asan/); then the fuzz targets (scripts/run-fuzz.sh), the threaded
# tests with ThreadSanitizer (build-tsan/,
# scripts/run-tsan.sh) and the 32-bit ARM cross builds with the tests under
# emulation (build-armhf-device/, build-armhf/, scripts/run-armhf.sh).
# Each step's wall time is printed as it ends. JOBS caps the parallel jobs.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
export JOBS="$jobs"
export QT_QPA_PLATFORM=offscreen

step()
{
    name=$1
    shift
    begin=$(date +%s)
    "$@"
    echo "== step $name: $(($(date +%s) - begin)) s" >&2
}

normal()
{
    cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$top/build" -j"$jobs"
    "$top/scripts/ctest-run.sh" "$top/build" --output-on-failure -j"$jobs"
}

sanitized()
{
    cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DPELORIN_SANITIZE=ON
    cmake --build "$top/build-asan" -j"$jobs"
    (
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
        export LSAN_OPTIONS="suppressions=$top/scripts/sanitizers/lsan.supp"
        export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
        "$top/scripts/ctest-run.sh" "$top/build-asan" --output-on-failure -j"$jobs"
    )
}

step packages "$top/scripts/setup-deps.sh"
step build-and-tests normal
step asan-leaks sanitized
step fuzz "$top/scripts/run-fuzz.sh"
step tsan "$top/scripts/run-tsan.sh"
step armhf "$top/scripts/run-armhf.sh"
