#!/bin/sh
# Builds the program and starts it on the desktop with the stand-in devices.
# The device root lives in build/device-root and is kept between runs. A
# stand-in analysis service answers uploads on 127.0.0.1:18080 and a stand-in
# time server sets the clock from 127.0.0.1:18123.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build" -j"$(nproc)"
export PELORIN_ROOT="${PELORIN_ROOT:-$top/build/device-root}"

ini="$PELORIN_ROOT/root/CAMCFG/device.ini"
if [ ! -f "$ini" ]; then
    mkdir -p "$(dirname "$ini")"
    umask 077
    cat > "$ini" <<INI
[analysis]
us=http://127.0.0.1:18080
india=http://127.0.0.1:18080
china=http://127.0.0.1:18080
philippines=http://127.0.0.1:18080
INI
fi
# Device roots made before the time server was started here lack its entry.
if ! grep -q '^\[time\]' "$ini"; then
    printf '\n[time]\nhost=127.0.0.1\nport=18123\n' >> "$ini"
fi

mkdir -p "$PELORIN_ROOT/standin"
"$top/build/standin-root/standin/bin/analysis-service" --port 18080 \
    --record "$PELORIN_ROOT/standin/analysis.jsonl" >/dev/null 2>&1 &
service=$!
"$top/build/standin-root/standin/bin/time-server" --port 18123 >/dev/null 2>&1 &
clock=$!
trap 'kill "$service" "$clock" 2>/dev/null || true' EXIT INT TERM

cd "$top/build"
# Text sizes as on the device's screen.
QT_FONT_DPI=72 ./pelorin -qws "$@"
