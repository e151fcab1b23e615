#!/usr/bin/env bash
# Runs the CTest of each architecture, the architectures side by side, each inside a
# tools/winenv.sh run of its own, so with its own Wine prefix and display (the desktop tests of
# each need a desktop, a mouse and a c:\log.txt to themselves). Each architecture's output goes
# to BUILD-DIR/ARCH/tests.log and is shown once all have ended, followed by one line for each
# failure, named with its architecture. Exit status 0 when every test passed, 130 when
# interrupted, 1 otherwise.
# Usage: tools/ctest-archs.sh BUILD-DIR ARCH...
# Settings (environment):
#   TESSAVOK_WINEPREFIX  the prefixes are TESSAVOK_WINEPREFIX-ARCH (default: BUILD-DIR/wineprefix-ARCH)
#   TEST_JOBS            test programs at a time in each architecture (default: 4)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1; shift
archs=("$@")
prefix=${TESSAVOK_WINEPREFIX:-$(cd "$build" && pwd)/wineprefix}
status=0

interrupted=""
trap 'interrupted=1' INT TERM
echo "== tests for ${archs[*]}, side by side (each in its own Wine prefix $prefix-ARCH)"
pids=()
for arch in "${archs[@]}"; do
    # Ctrl-C reaches each run as it would in the foreground (a background program ignores it).
    (
        trap - INT
        TESSAVOK_WINEPREFIX="$prefix-$arch" exec bash "$here/winenv.sh" run \
            ctest --test-dir "$build/$arch" --output-on-failure -j "${TEST_JOBS:-4}"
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

