#!/usr/bin/env bash
# Runs every test program of each architecture through CTest, the architectures side by side
# (tools/ctest-archs.sh: each on a pool of Wine desktops that tools/desktops.sh makes, described
# to CTest by the resource file BUILD-DIR/ARCH/desktops.json), then the readers of untrusted
# bytes natively under the sanitizers (tools/fuzz.sh test: their unit tests, and each fuzz target
# a few seconds on its seeds, the damaged files the Wine tests just made among them), then checks
# the C++ sources with clang-format and the shell scripts with shellcheck. The scripts' own tests,
# which make prefixes and displays of their own, run meanwhile; their output comes last.
# Usage: tools/run-tests.sh BUILD-DIR ARCH...
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1; shift
status=0

scripts_log=$(mktemp -t tessavok-script-tests.XXXXXX)
# In a process group of their own (job control on for this one job), so that an interrupted run
# ends them all: the test files and the runs they started.
set -m
bash "$root/tests/scripts/run.sh" "$build" </dev/null >"$scripts_log" 2>&1 &
scripts_pid=$!
set +m
end_scripts() {
    trap '' INT TERM
    kill -TERM -- "-$scripts_pid" 2>/dev/null
    wait "$scripts_pid" 2>/dev/null
    rm -f "$scripts_log"
    exit 130
}
trap end_scripts INT TERM

bash "$root/tools/ctest-archs.sh" "$build" "$@"
case $? in
    0) ;;
    130) end_scripts ;;
    *) status=1 ;;
esac
bash "$root/tools/fuzz.sh" test "$build" || status=1
echo "== clang-format"
# The C++ sources follow .clang-format; clang-format -i FILE mends one that does not.
(cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror) || status=1
echo "== shellcheck"
(cd "$root" && shellcheck -x tools/*.sh tools/testhost tools/timelines .ci/run tests/scripts/*.sh tests/scripts/fake-bin/*) || status=1
echo "== tests of the platform scripts"
wait "$scripts_pid" || status=1
cat "$scripts_log"
rm -f "$scripts_log"
exit $status
