#!/usr/bin/env bash
# Runs every test program of each architecture through CTest, the architectures side by side
# (tools/ctest-archs.sh: each on a pool of Wine desktops that tools/desktops.sh makes, described
# to CTest by the resource specification BUILD-DIR/ARCH/desktops.json), then the readers of untrusted
# bytes natively under the sanitizers (tools/fuzz.sh test: their unit tests, and each fuzz target
# a few seconds on its seeds, the damaged files the Wine tests just made among them), then checks
# the C++ sources with clang-format and the shell scripts with shellcheck, and runs the scripts'
# own tests.
# Usage: tools/run-tests.sh BUILD-DIR ARCH...
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1; shift
status=0
bash "$root/tools/ctest-archs.sh" "$build" "$@"
case $? in
    0) ;;
    130) exit 130 ;;
    *) status=1 ;;
esac
bash "$root/tools/fuzz.sh" test "$build" || status=1
echo "== clang-format"
# The C++ sources follow .clang-format; clang-format -i FILE mends one that does not.
(cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror) || status=1
echo "== shellcheck"
(cd "$root" && shellcheck -x tools/*.sh .ci/run tests/scripts/*.sh tests/scripts/fake-bin/*) || status=1
echo "== tests of the platform scripts"
bash "$root/tests/scripts/run.sh" "$build" || status=1
exit $status
