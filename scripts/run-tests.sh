#!/bin/sh
# Builds everything and runs every test: once as a normal build (build/) and
# once with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-deps.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j"$jobs"
(cd "$top/build" && ctest --output-on-failure -j"$jobs")

cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DPELORIN_SANITIZE=ON
cmake --build "$top/build-asan" -j"$jobs"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
(cd "$top/build-asan" && ctest --output-on-failure -j"$jobs")

"$top/scripts/run-fuzz.sh"
