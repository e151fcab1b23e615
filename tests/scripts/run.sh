#!/usr/bin/env bash
# Runs every test file of the platform scripts (tools/winenv.sh, tools/demo.sh, tools/testhost,
# tools/timelines) and of the README's first hour at the same time, each with its own Wine
# prefix, and shows their results in order. Exit status 0 when all passed. The tests that run testhost use the build BUILD-DIR (default: build).
#   tests/scripts/run.sh [BUILD-DIR]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -gt 0 ]; then TESSAVOK_TEST_BUILD=$(cd "$1" && pwd) || exit 2; export TESSAVOK_TEST_BUILD; fi
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
test_files=(prefix-repair.sh shared-prefix.sh demo-outcomes.sh nothing-left.sh archs-side-by-side.sh wrappers.sh
            first-hour.sh usage-texts.sh desktop-pool.sh)
pids=()
for test_file in "${test_files[@]}"; do
    bash "$here/$test_file" >"$logs/$test_file" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!test_files[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "$logs/${test_files[$i]}"
done
exit $status
