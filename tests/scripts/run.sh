#!/usr/bin/env bash
# Runs every test of the platform scripts (tools/winenv.sh, tools/demo.sh), sharing one scratch
# folder and Wine prefix, since making a prefix takes 5-10 s. Exit status 0 when all passed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
SCRIPT_TEST_SCRATCH=$(mktemp -d)
export SCRIPT_TEST_SCRATCH
trap 'rm -rf "$SCRIPT_TEST_SCRATCH"' EXIT
status=0
for test_file in prefix-repair.sh shared-prefix.sh demo-outcomes.sh; do
    bash "$here/$test_file" || status=1
done
exit $status
