#!/usr/bin/env bash
# A pool of Wine desktops for the tests. Each desktop is a Wine prefix with an Xvfb display, a
# wineserver and a c:\log.txt of its own, so that the tests which need one (the foreground
# window, real input, c:\log.txt) run side by side, each on a desktop to itself. CTest hands the
# desktops out (RESOURCE_GROUPS, tests/CMakeLists.txt); the tests that need none run on the
# pool's shared desktop, the prefix itself.
#
#   tools/desktops.sh run RESOURCE-FILE CMD ARGS
#       make the pool of the prefix: its desktops are copies of it (tools/winenv.sh copy: one
#       prefix costs the pool what one prefix costs), PREFIX.desktops/1 to N, each served by a
#       tools/winenv.sh serve of its own; write RESOURCE-FILE, CTest's resource file of the
#       desktops (ctest --resource-spec-file RESOURCE-FILE); run CMD in a tools/winenv.sh run of the
#       prefix, the shared desktop; then end every desktop. Exits with CMD's status, 130 when
#       interrupted, 2 when the pool could not be made.
#   tools/desktops.sh size [POOLS]
#       how many desktops each of POOLS pools that run side by side (default 1) has: one a core,
#       no more than the memory holds, at least one
#   tools/desktops.sh use CMD ARGS
#       run CMD on the desktop that CTest gave the test (CTEST_RESOURCE_GROUP_0_DESKTOPS): with
#       its WINEPREFIX and DISPLAY; as it is when CTest gave it none. Every test's command starts
#       so (tests/CMakeLists.txt).
#
# Settings (environment):
#   TESSAVOK_WINEPREFIX  the pool's prefix (as for tools/winenv.sh; default: build/wineprefix)
#   TESSAVOK_POOL_SIZE   the number of desktops (default: tools/desktops.sh size)
#
# Set for CMD: TESSAVOK_DESKTOPS, the pool's folder, and what tools/winenv.sh run sets.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
winenv="$here/winenv.sh"

# The resource's name, as the tests declare it (RESOURCE_GROUPS desktops:1) and as CTest names
# its variable (CTEST_RESOURCE_GROUP_0_DESKTOPS).
resource=desktops
# What a desktop takes while a test runs on it: Xvfb, the wineserver and Wine's services (about
# 100 MB together), the desktop window, and the test's own programs.
memory_per_desktop_mb=400
# The longest the desktops may take to start, all at once on a loaded machine.
start_limit=120

say() { echo "desktops: $*" >&2; }

pool_size() {
    local pools=${1:-1} cores available_kb total
    cores=$(nproc)
    available_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
    total=$((available_kb / 1024 / memory_per_desktop_mb))
    [ "$total" -le "$cores" ] || total=$cores
    total=$((total / pools))
    [ "$total" -ge 1 ] || total=1
    echo "$total"
}

cmd_use() {
    [ $# -gt 0 ] || { echo "usage: tools/desktops.sh use CMD [ARGS...]" >&2; exit 2; }
    local given=${CTEST_RESOURCE_GROUP_0_DESKTOPS:-} id display
    if [ -n "$given" ]; then
        if [ -z "${TESSAVOK_DESKTOPS:-}" ]; then
            say "CTest gave this test a desktop ($given), but no pool runs (tools/desktops.sh run)"
            exit 2
        fi
        [[ $given =~ ^id:([0-9]+),slots:1$ ]] || { say "not a desktop CTest can give: $given"; exit 2; }
        id=${BASH_REMATCH[1]}
        if ! read -r display <"$TESSAVOK_DESKTOPS/$id.display" 2>/dev/null || [ -z "$display" ]; then
            say "the desktop $id of the pool $TESSAVOK_DESKTOPS has no display"
            exit 2
        fi
        export WINEPREFIX="$TESSAVOK_DESKTOPS/$id" DISPLAY="$display"
        # A tools/winenv.sh run inside the test runs on this desktop as it is.
        export TESSAVOK_LOCKED_PREFIX=$WINEPREFIX
    fi
    # The test writes into files that are copied on to CTest as they grow: one of Wine's
    # services that the test started on demand outlives it with the test's standard streams,
    # and CTest would wait for the end of a pipe for ever. A background program ignores Ctrl-C
    # unless told otherwise, and the test is to take it as it would in the foreground.
    local out err status=0 out_pid err_pid
    out=$(mktemp -t tessavok-test-out.XXXXXX)
    err=$(mktemp -t tessavok-test-err.XXXXXX)
    (
        trap - INT
        exec "$@"
    ) <&0 >"$out" 2>"$err" &
    test_pid=$!
    tail -s 0.1 --pid="$test_pid" -f "$out" &
    out_pid=$!
    tail -s 0.1 --pid="$test_pid" -f "$err" >&2 &
    err_pid=$!
    # Ctrl-C reaches the test itself; CTest's end of a test that ran too long is passed on.
    trap 'true' INT
    trap 'kill -TERM "$test_pid" 2>/dev/null' TERM
    wait "$test_pid" || status=$?
    # A signal ends the wait, not the test: wait again for the test's own status.
    while kill -0 "$test_pid" 2>/dev/null; do wait "$test_pid" || status=$?; done
    wait "$out_pid" "$err_pid"
    rm -f "$out" "$err"
    return "$status"
}

interrupted=""
stopping=""
lock_fd=""
hold_fd=""
pool_tmp=""
pool=""
size=0
cmd_pid=""
copy_pid=""
server_pids=()

# The programs of the pool: the copying, the desktops' servers and the command.
pool_children() {
    local pid
    for pid in "$copy_pid" "${server_pids[@]}" "$cmd_pid"; do
        [ -z "$pid" ] || echo "$pid"
    done
}

on_signal() {
    interrupted=1
    [ -z "$stopping" ] || return 0
    trap '' INT TERM
    say "interrupted: ending the pool"
    exit 130
}

# wait_for_pid PID: until PID has ended (wait returns early for each signal); its status.
wait_for_pid() {
    local status
    while :; do
        wait "$1"
        status=$?
        kill -0 "$1" 2>/dev/null || return "$status"
    done
}

# Everything the pool started ends, on every path: the command (and the tools/winenv.sh run it
# is in), the copying, each desktop's server.
stop_pool() {
    local status=$? pid
    stopping=1
    trap '' INT TERM
    if [ -n "$interrupted" ]; then
        # Ctrl-C from a terminal has reached them already; a signal to this script alone has not.
        for pid in $(pool_children); do kill -TERM "$pid" 2>/dev/null || true; done
    fi
    for pid in "$copy_pid" "$cmd_pid"; do
        [ -z "$pid" ] || wait_for_pid "$pid"
    done
    # The servers wait for the end of their standard input: this is its only writer.
    [ -z "$hold_fd" ] || exec {hold_fd}>&-
    for pid in "${server_pids[@]}"; do wait_for_pid "$pid"; done
    if [ -n "$pool" ]; then
        local k
        for ((k = 1; k <= size; k++)); do rm -f "$pool/$k.display"; done
    fi
    [ -z "$pool_tmp" ] || rm -rf "$pool_tmp"
    [ -z "$interrupted" ] || exit 130
    exit "$status"
}

# Runs a program of the pool in the background, with the caller's standard input (a background
# program gets /dev/null otherwise), without the pool's lock and the servers' input, and with
# Ctrl-C reaching it as it would in the foreground: sets started_pid.
start_child() {
    (
        trap - INT
        exec "$@"
    ) <&0 {lock_fd}>&- {hold_fd}>&- &
    started_pid=$!
}

lock_pool() {
    exec {lock_fd}>"$pool.lock"
    flock -n "$lock_fd" && return
    say "waiting for another pool of $pool to end"
    # In the background, so that Ctrl-C ends the wait at once; flock keeps the lock's file open.
    flock "$lock_fd" &
    copy_pid=$!
    wait_for_pid "$copy_pid" || { say "could not lock $pool.lock"; exit 2; }
    copy_pid=""
}

write_resources() {
    local file=$1 k ids=()
    for ((k = 1; k <= size; k++)); do ids+=("{\"id\": \"$k\", \"slots\": 1}"); done
    local joined
    joined=$(printf ',\n    %s' "${ids[@]}")
    mkdir -p "$(dirname "$file")"
    printf '{\n  "version": {"major": 1, "minor": 0},\n  "local": [{"%s": [%s\n  ]}]\n}\n' \
        "$resource" "${joined#,}" >"$file"
}

# True once every desktop has its display; false as soon as a server has ended without one, or
# after start_limit seconds.
wait_for_desktops() {
    local k ready deadline=$((SECONDS + start_limit))
    while [ "$SECONDS" -lt "$deadline" ]; do
        ready=1
        for ((k = 1; k <= size; k++)); do
            [ -s "$pool/$k.display" ] && continue
            ready=""
            kill -0 "${server_pids[k - 1]}" 2>/dev/null || return 1
        done
        [ -z "$ready" ] || return 0
        sleep 0.05
    done
    return 1
}

cmd_run() {
    [ $# -gt 1 ] || { echo "usage: tools/desktops.sh run RESOURCE-FILE CMD [ARGS...]" >&2; exit 2; }
    local resources=$1
    shift
    local base=${TESSAVOK_WINEPREFIX:-$root/build/wineprefix}
    size=${TESSAVOK_POOL_SIZE:-$(pool_size 1)}
    [[ $size =~ ^[1-9][0-9]*$ ]] || { say "TESSAVOK_POOL_SIZE is a number of desktops, not '$size'"; exit 2; }
    trap stop_pool EXIT
    trap on_signal INT TERM
    pool="$base.desktops"
    mkdir -p "$pool"
    lock_pool
    pool_tmp=$(mktemp -d -t tessavok-desktops.XXXXXX)
    local desktops=() k
    for ((k = 1; k <= size; k++)); do
        desktops+=("$pool/$k")
        rm -f "$pool/$k.display"
    done
    # The servers' standard input, which ends when this script closes it or ends.
    mkfifo "$pool_tmp/hold"
    exec {hold_fd}<>"$pool_tmp/hold"
    say "$size desktops, copies of $base"
    TESSAVOK_WINEPREFIX=$base start_child bash "$winenv" copy "${desktops[@]}"
    copy_pid=$started_pid
    wait_for_pid "$copy_pid" || exit 2
    copy_pid=""
    for ((k = 1; k <= size; k++)); do
        TESSAVOK_WINEPREFIX="$pool/$k" start_child bash "$winenv" serve "$pool/$k.display" <"$pool_tmp/hold"
        server_pids+=("$started_pid")
    done
    wait_for_desktops || { say "a desktop of the pool did not start within $start_limit s"; exit 2; }
    write_resources "$resources"
    TESSAVOK_DESKTOPS=$pool TESSAVOK_WINEPREFIX=$base start_child bash "$winenv" run "$@"
    cmd_pid=$started_pid
    local status=0
    wait_for_pid "$cmd_pid" || status=$?
    cmd_pid=""
    return "$status"
}

case "${1:-}" in
    run) shift; cmd_run "$@" ;;
    size) shift; pool_size "$@" ;;
    use) shift; cmd_use "$@" ;;
    *) echo "usage: tools/desktops.sh run RESOURCE-FILE CMD [ARGS...] | size [POOLS] | use CMD [ARGS...]" >&2
       exit 2 ;;
esac
