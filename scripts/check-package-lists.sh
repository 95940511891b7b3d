#!/bin/sh
# Configures build/ and checks that the package lists name every Debian
# package the configured build found and every program the tests, scripts and
# stand-ins run. A package installed by hand would otherwise hide its absence
# from the lists until a fresh machine fails.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
# The checker sits beside the checkout; worktrees one level deeper find it too.
checker=${PELORIN_CHECK_PACKAGES:-}
for c in "$top/../shared/tools/check-packages" "$top/../../shared/tools/check-packages"; do
    [ -n "$checker" ] || { [ -x "$c" ] && checker=$c; }
done
"$top/scripts/setup-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ -z "$checker" ]; then
    # In CI an unchecked list is a failed check; by hand it is a warning.
    if [ "${CI:-}" = true ]; then
        echo "check-package-lists: check-packages not found beside the checkout (CI=true): failing" >&2
        exit 1
    fi
    echo "check-package-lists: check-packages not found beside the checkout; package lists not checked" >&2
    exit 0
fi
set --
for f in "$top"/scripts/packages.txt "$top"/scripts/packages.d/*.list; do
    [ -f "$f" ] && set -- "$@" --list "$f"
done
for d in tests scripts standin resources/files fuzz; do
    [ -d "$top/$d" ] && set -- "$@" --sources "$top/$d"
done
exec "$checker" --build "$top/build" "$@" --ignore column,file,test,time,date,install,kill
