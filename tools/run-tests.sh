#!/usr/bin/env bash
# Runs every test program of each architecture through CTest (inside tools/winenv.sh run), then
# checks the C++ sources with clang-format and the shell scripts with shellcheck, and runs the
# scripts' own tests.
# Usage: tools/run-tests.sh BUILD-DIR ARCH...
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1; shift
status=0
for arch in "$@"; do
    echo "== tests for $arch"
    ctest --test-dir "$build/$arch" --output-on-failure -j "${TEST_JOBS:-4}" || status=1
done
echo "== clang-format"
# The C++ sources follow .clang-format; clang-format -i FILE mends one that does not.
(cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror) || status=1
echo "== shellcheck"
(cd "$root" && shellcheck -x tools/*.sh .ci/run tests/scripts/*.sh tests/scripts/fake-bin/wine) || status=1
echo "== tests of the platform scripts"
bash "$root/tests/scripts/run.sh" || status=1
exit $status
