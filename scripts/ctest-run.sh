#!/bin/sh
# Runs ctest in the build folder $1 with the remaining arguments, then names
# each test program that could not run on this machine and why: CTest shows
# such a program as skipped but keeps its output to itself.
set -u
dir=$1
shift
cd "$dir" || exit 1
rc=0
ctest "$@" || rc=$?
grep -h "^SKIP   : [A-Za-z0-9_]*::initTestCase()" Testing/Temporary/LastTest.log 2>/dev/null |
    sed 's/^SKIP   : \([A-Za-z0-9_]*\)::initTestCase() /skipped: \1: /' >&2
exit $rc
