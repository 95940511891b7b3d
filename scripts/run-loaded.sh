#!/bin/sh
# Runs a command while stress-ng keeps every processor busy, the way a
# loaded CI machine runs the tests; e.g. scripts/run-loaded.sh scripts/run-armhf.sh
# or scripts/run-loaded.sh sh -c 'cd build && ctest -j6'. The load ends with it.
set -u
[ $# -gt 0 ] || { echo "usage: run-loaded.sh COMMAND [ARG...]" >&2; exit 2; }
stress-ng --cpu "$(nproc)" --cpu-method all --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null' EXIT INT TERM
rc=0
"$@" || rc=$?
exit $rc
