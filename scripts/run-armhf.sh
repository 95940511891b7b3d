#!/usr/bin/env bash
# The device's class of machine, 32-bit ARM (armhf), with Debian's cross
# compiler and multiarch Qt (cmake/toolchain-armhf.cmake):
#  1. the device build (build-armhf-device/): every source compiles and every
#     program links; the main program is linked with the board's encoder and
#     distance-sensor kit libraries left out, and the only names it may leave
#     unresolved are their entry points (declared in
#     capture/cedarxutil_device.cpp and capture/rangingkit.h); every call of
#     the sensor kit must be among them (the device build reads the sensor
#     through the kit, nothing of ours stands in for it);
#  2. the desktop build (build-armhf/) and all of its tests under qemu-arm.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
toolchain="$top/cmake/toolchain-armhf.cmake"
export QT_QPA_PLATFORM=offscreen

dev="$top/build-armhf-device"
cmake -S "$top" -B "$dev" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELORIN_DEVICE_BUILD=ON -DPELORIN_BOARD_LIBS=OFF -DPELORIN_BUILD_TESTS=OFF \
    -DCMAKE_EXE_LINKER_FLAGS=-Wl,--warn-unresolved-symbols
cmake --build "$dev" -j"$jobs"
rm -f "$dev/pelorin"
cmake --build "$dev" -j"$jobs" --target pelorin 2>&1 | tee "$dev/link.log"
unresolved=$(sed -n "s/.*undefined reference to \`\([^']*\)'.*/\1/p" "$dev/link.log" | sort -u)
[ -n "$unresolved" ] || { echo "run-armhf: the device program was not linked afresh" >&2; exit 1; }
bad=0
for name in $unresolved; do
    if ! grep -qw -- "$name" "$top/capture/cedarxutil_device.cpp" "$top/capture/rangingkit.h"; then
        echo "run-armhf: device program leaves $name unresolved" >&2
        bad=1
    fi
done
for name in $(sed -n 's/^[a-z0-9_]* \(VL53L1[A-Za-z0-9_]*\)(.*/\1/p' "$top/capture/rangingkit.h"); do
    if ! printf '%s\n' $unresolved | grep -x -- "$name" >/dev/null; then
        echo "run-armhf: device program does not call the sensor kit's $name" >&2
        bad=1
    fi
done
[ "$bad" = 0 ]
echo "device build: links but for the board's encoder and sensor kit entry points:" $unresolved

cmake -S "$top" -B "$top/build-armhf" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$top/build-armhf" -j"$jobs"
# ARM programs that the tests start (the mail sender) run through the
# kernel's handler for foreign executables.
if [ ! -e /proc/sys/fs/binfmt_misc/qemu-arm ] || ! grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-arm; then
    update-binfmts --enable qemu-arm
fi
# A PID namespace of its own: a signal that a test sends astray under the
# emulator (see tests/support/emulation.cpp) stays inside the run.
unshare --pid --fork --mount-proc -- "$top/scripts/ctest-run.sh" "$top/build-armhf" --output-on-failure -j"$jobs"
