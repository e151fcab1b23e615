#!/usr/bin/env bash
# Runs every test program of each architecture through CTest (inside tools/winenv.sh run).
# Usage: tools/run-tests.sh BUILD-DIR ARCH...
set -uo pipefail
build=$1; shift
status=0
for arch in "$@"; do
    echo "== tests for $arch"
    ctest --test-dir "$build/$arch" --output-on-failure -j "${TEST_JOBS:-4}" || status=1
done
exit $status
