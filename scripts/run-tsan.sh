#!/bin/sh
# ThreadSanitizer build (build-tsan/) and its run of the threaded tests.
# Debian's Qt is not instrumented: tests/support/tsan_qtsync.cpp lets the
# sanitizer see QMutex and the end of a QThread (finished(), deleteLater(),
# wait() and the destructor), and
# scripts/sanitizers/tsan.supp leaves what Qt's own libraries do to Qt.
# Nothing of ours is suppressed.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen

# The programs whose threads share data: the queue under load, the capture
# pass with its four threads, the printer manager, the upgrader's download
# thread, the Wi-Fi service's request threads, and the hub's Wi-Fi and clock
# steps.
tests="tsan_osalqueue tst_osalqueue tst_capturepass tst_btprintermanager tst_upgrader tst_wifiservice tst_wifihub tst_networktime tst_cmdutil"

cmake -S "$top" -B "$top/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELORIN_TSAN=ON
# shellcheck disable=SC2086
cmake --build "$top/build-tsan" -j"$jobs" --target $tests
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$top/scripts/sanitizers/tsan.supp"
# The capture pass last and alone: its stand-in camera runs at a real 30
# frames a second, and under the sanitizer the encoding keeps pace only with
# the machine to itself.
# shellcheck disable=SC2086
regex="^($(echo $tests | tr ' ' '\n' | grep -vx tst_capturepass | tr '\n' '|' | sed 's/|$//'))\$"
(cd "$top/build-tsan" && ctest --output-on-failure -j"$jobs" -R "$regex")
(cd "$top/build-tsan" && ctest --output-on-failure -R '^tst_capturepass$')
