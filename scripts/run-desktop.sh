#!/bin/sh
# Builds the program and starts it on the desktop with the stand-in devices.
# The device root lives in build/device-root and is kept between runs.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j"$(nproc)"
export PELORIN_ROOT="${PELORIN_ROOT:-$top/build/device-root}"
cd "$top/build"
exec ./pelorin -qws "$@"
