#!/bin/sh
# ThreadSanitizer build (build-tsan/) and its run of the threaded tests.
# Debian's Qt is not instrumented: tests/support/tsan_qtsync.cpp (with
# tsan_qmutex.cpp, tsan_qthreadend.cpp and tsan_qsettings.cpp) lets the
# sanitizer see QMutex, Qt's own locks among them (the queue of a thread's
# posted events and queued signals), the end of a QThread (finished(),
# deleteLater(), wait() and the destructor) and the lock Qt keeps its settings
# files under, and keeps Qt's image code off its thread pool.
# scripts/sanitizers/tsan.supp names the few frames of a library's own work on
# its own state that are left.
# Nothing of ours is suppressed: first a planted race (tests/support/tsan_plantedrace.cpp, two
# threads appending to one QString) must be reported under the same settings.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen

# The programs whose threads share data: the queue under load, the capture
# pass with its four threads, the printer manager, the upgrader's download
# thread, the Wi-Fi service's request threads, the hub's Wi-Fi and clock
# steps, and the main window with its four workers, through the screening.
tests="tsan_osalqueue tst_osalqueue tst_captureparts tst_capturepass tst_btprintermanager tst_upgrader tst_wifiservice tst_wifihub tst_networktime tst_cmdutil tst_mainform tst_formlooks tst_mainframe tst_historyscreens tst_screeningflow tst_screeningscreens tst_startpass tst_upgradestaging"

cmake -S "$top" -B "$top/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELORIN_TSAN=ON
# shellcheck disable=SC2086
cmake --build "$top/build-tsan" -j"$jobs" --target tsan_plantedrace $tests
# GLib's slice allocator (the event dispatcher of every QThread uses it) keeps
# pages shared by all threads under a lock of its own, which the sanitizer
# cannot see: a page filled by one worker's dispatcher is freed by another
# worker and looked like a race. With the C library's allocator, which the
# sanitizer follows, each block is allocated and freed by its own calls.
export G_SLICE=always-malloc
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$top/scripts/sanitizers/tsan.supp"

# The planted race, reported with the program's own frames on both stacks.
planted="$top/build-tsan/tsan-plantedrace.log"
status=0
"$top/build-tsan/tests/tsan_plantedrace" >"$planted" 2>&1 || status=$?
if [ "$status" != 66 ] || ! grep -q "WARNING: ThreadSanitizer: data race" "$planted" \
    || [ "$(grep -c "(tsan_plantedrace+0x" "$planted")" -lt 2 ]; then
    echo "tsan: the planted race on a QString was not reported (exit $status):" >&2
    tail -n 40 "$planted" >&2
    exit 1
fi
echo "tsan: the planted race is reported"

# shellcheck disable=SC2086
regex="^($(echo $tests | tr ' ' '\n' | grep -vx -e tst_capturepass | tr '\n' '|' | sed 's/|$//'))\$"
(cd "$top/build-tsan" && ctest --output-on-failure -j"$jobs" -R "$regex")
# The capture pass last and alone: its stand-in camera runs at a real 30
# frames a second, and under the sanitizer the encoding keeps pace only with
# the machine to itself.
(cd "$top/build-tsan" && ctest --output-on-failure -R '^tst_capturepass$')
