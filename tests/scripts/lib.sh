# shellcheck shell=bash disable=SC2034 # the variables set here are read by the test files
# Shared by the script tests (sourced): a scratch folder with the Wine prefix that the cases of
# one test file share (making a prefix takes 5-10 s) and the TMPDIR of their runs (Wine keeps a
# folder of each prefix's wineserver there), a display of their own, and the checks.
set -uo pipefail

tests_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$tests_dir/../.." && pwd)
winenv="$root/tools/winenv.sh"
# The build that the tests which run testhost use (tests/scripts/run.sh BUILD-DIR).
build=${TESSAVOK_TEST_BUILD:-$root/build}
# For the stand-ins wineboot and wineserver (fake-bin/).
REAL_WINEBOOT=$(command -v wineboot)
REAL_WINESERVER=$(command -v wineserver)
export REAL_WINEBOOT REAL_WINESERVER
# The longest a tools/winenv.sh run may take here, a fresh prefix included.
run_limit=300

scratch=$(mktemp -d)
# Made by the first run that needs it, reused by the others.
prefix="$scratch/prefix"
export TESSAVOK_WINEPREFIX=$prefix
export TMPDIR="$scratch/tmp"
mkdir "$TMPDIR"

display_pids=()
finish() {
    local pid
    for pid in "${display_pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$scratch"
}
trap finish EXIT

failures=0
case_name=""
case_failed=""

begin_case() {
    case_name=$1
    case_failed=""
    case_dir=$(mktemp -d "$scratch/case.XXXX")
}

# fail REASON [FILE...]: the case fails; the files are shown, since they tell why.
fail() {
    local reason=$1 file
    shift
    case_failed=1
    echo "FAIL $case_name: $reason"
    for file in "$@"; do
        echo "  --- $(basename "$file"):"
        sed 's/^/  | /' "$file" 2>/dev/null
    done
}

end_case() {
    if [ -n "$case_failed" ]; then
        failures=$((failures + 1))
    else
        echo "ok   $case_name"
    fi
}

expect_status() {
    local want=$1 got=$2
    shift 2
    [ "$got" = "$want" ] || fail "exit status $got, expected $want" "$@"
}

# expect_text FILE TEXT: FILE has a line containing TEXT.
expect_text() {
    grep -qF -- "$2" "$1" || fail "no \"$2\" in $(basename "$1")" "$1"
}

expect_no_file() {
    [ ! -e "$1" ] || fail "$1 exists" "$1"
}

# wait_until CMD...: until CMD succeeds (false after the run limit).
wait_until() {
    local waited=0
    until "$@" 2>/dev/null; do
        [ $waited -lt $((run_limit * 10)) ] || return 1
        sleep 0.1
        waited=$((waited + 1))
    done
}

wait_for_text() {
    wait_until grep -qF -- "$2" "$1"
}

# A tools/winenv.sh run, limited in time (a run that hangs fails its case instead of the whole
# suite): "${in_winenv[@]}" CMD... (one process: $! is the run's).
in_winenv=(timeout "$run_limit" bash "$winenv" run)

# Starts an Xvfb of the test's own (for a display that a test can take away) and sets
# own_display and own_display_pid.
start_own_display() {
    local number_file="$scratch/display.${#display_pids[@]}"
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    own_display_pid=$!
    display_pids+=("$own_display_pid")
    wait_until test -s "$number_file" || { echo "Xvfb did not start" >&2; exit 2; }
    own_display=":$(cat "$number_file")"
}

# The last command of a test file: its exit status.
finish_file() {
    [ "$failures" = 0 ]
}
