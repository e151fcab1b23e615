#!/usr/bin/env bash
# Runs the CTest of each architecture, the architectures side by side, each on a pool of Wine
# desktops of its own (tools/desktops.sh run: copies of the prefix TESSAVOK_WINEPREFIX-ARCH, each
# with its own display and wineserver), which CTest hands out to the tests that need a desktop, a
# mouse and a c:\log.txt to themselves (the resource file BUILD-DIR/ARCH/desktops.json).
# Each architecture's output goes to BUILD-DIR/ARCH/tests.log and is shown once all have ended,
# followed by one line for each failure, named with its architecture. Exit status 0 when every
# test passed, 130 when interrupted, 1 otherwise.
# Usage: tools/ctest-archs.sh BUILD-DIR ARCH...
# Settings (environment):
#   TESSAVOK_WINEPREFIX  the pools' prefixes are TESSAVOK_WINEPREFIX-ARCH (default:
#                        BUILD-DIR/wineprefix-ARCH)
#   TESSAVOK_POOL_SIZE   desktops in each architecture's pool (default: tools/desktops.sh size
#                        for as many pools as architectures)
#   TEST_JOBS            test programs at a time in each architecture (default: two more than the
#                        desktops, for the tests that need none)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1; shift
archs=("$@")
prefix=${TESSAVOK_WINEPREFIX:-$(cd "$build" && pwd)/wineprefix}
size=${TESSAVOK_POOL_SIZE:-$(bash "$here/desktops.sh" size "${#archs[@]}")}
jobs=${TEST_JOBS:-$((size + 2))}
status=0

interrupted=""
trap 'interrupted=1' INT TERM
echo "== tests for ${archs[*]}, side by side (each on $size desktops copied from $prefix-ARCH, $jobs tests at a time)"
pids=()
for arch in "${archs[@]}"; do
    # Absolute: ctest reads it from inside the test folder.
    resources="$(cd "$build/$arch" && pwd)/desktops.json"
    # Ctrl-C reaches each run as it would in the foreground (a background program ignores it).
    (
        trap - INT
        TESSAVOK_WINEPREFIX="$prefix-$arch" TESSAVOK_POOL_SIZE=$size exec bash "$here/desktops.sh" run "$resources" \
            ctest --test-dir "$build/$arch" --output-on-failure -j "$jobs" --resource-spec-file "$resources"
    ) </dev/null >"$build/$arch/tests.log" 2>&1 &
    pids+=($!)
done
statuses=()
for i in "${!archs[@]}"; do
    # wait returns early for each signal; wait again until the run itself has ended.
    while :; do
        wait "${pids[$i]}"
        statuses[i]=$?
        kill -0 "${pids[$i]}" 2>/dev/null || break
    done
done

for i in "${!archs[@]}"; do
    echo "== tests for ${archs[$i]} (exit status ${statuses[$i]}; $build/${archs[$i]}/tests.log)"
    cat "$build/${archs[$i]}/tests.log"
done
for i in "${!archs[@]}"; do
    arch=${archs[$i]}
    [ "${statuses[$i]}" != 0 ] || continue
    status=1
    failed=$(sed -n '/^The following tests FAILED:/,/^[^[:space:]]/s/^[[:space:]]*\([0-9][0-9]* - .*\)/\1/p' \
        "$build/$arch/tests.log")
    if [ -n "$failed" ]; then
        while IFS= read -r line; do echo "FAILED ($arch): $line"; done <<<"$failed"
    elif [ "${statuses[$i]}" = 130 ]; then
        echo "INTERRUPTED ($arch)"
    else
        echo "FAILED ($arch): the tests could not run (exit status ${statuses[$i]}; see above)"
    fi
done
[ -z "$interrupted" ] || exit 130
exit $status

