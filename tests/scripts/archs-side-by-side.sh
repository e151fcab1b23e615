#!/usr/bin/env bash
# tools/ctest-archs.sh (make test's CTest part) with a stand-in ctest: the x86 and x64 runs go
# side by side (each stand-in passes only when the other has started too), each in its own
# Wine prefix (PREFIX-ARCH) and on its own display; each architecture's output is shown under its
# own heading, each failure is named with its architecture, and Ctrl-C ends both with 130. Nothing
# of either run outlives the driver, even a run whose CTest is slow to end after Ctrl-C.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

fake_bin="$tests_dir/fake-bin"
real_wine=$(command -v wine)
archs=(x86 x64)

# name | FAKE_CTEST | signal | status | the output has
while IFS='|' read -r name fake signal want_status says; do
    begin_case "architectures side by side: $name"
    for arch in "${archs[@]}"; do mkdir -p "$case_dir/build/$arch"; done
    env PATH="$fake_bin:$PATH" REAL_WINE="$real_wine" FAKE_STATE="$case_dir" FAKE_ARCHS="${archs[*]}" \
        FAKE_CTEST="$fake" timeout "$run_limit" bash "$root/tools/ctest-archs.sh" "$case_dir/build" "${archs[@]}" \
        >"$case_dir/out" 2>&1 &
    run=$!
    if [ "$signal" = Ctrl-C ]; then
        both_wait() { [ -e "$case_dir/x86.waiting" ] && [ -e "$case_dir/x64.waiting" ]; }
        wait_until both_wait || fail "the two runs did not both start" "$case_dir/out"
        kill -INT -- "-$run"
    fi
    wait "$run"
    status=$?
    # At once, before a run that the driver left behind can end by itself: each of its
    # programs has the case's FAKE_STATE in its environment (the Xvfbs too).
    mapfile -t left < <(grep -lzxF "FAKE_STATE=$case_dir" /proc/[0-9]*/environ 2>/dev/null)
    if [ ${#left[@]} -gt 0 ]; then
        for file in "${left[@]}"; do
            { read -r comm <"${file%environ}comm" && echo "process ${file//[!0-9]/} $comm"; } 2>/dev/null
        done >"$case_dir/left"
        fail "${#left[@]} processes of the runs outlived the driver" "$case_dir/left"
    fi
    expect_status "$want_status" "$status" "$case_dir/out"
    expect_text "$case_dir/out" "$says"
    for arch in "${archs[@]}"; do
        expect_text "$case_dir/out" "== tests for $arch (exit status"
        expect_text "$case_dir/$arch.env" "WINEPREFIX=$prefix-$arch"
        if [ "$fake" != "$arch" ] && grep -qF "FAILED ($arch)" "$case_dir/out"; then
            fail "$arch is named as failed" "$case_dir/out"
        fi
    done
    displays=$(grep -h '^DISPLAY=' "$case_dir"/*.env | sort -u | wc -l)
    [ "$displays" = 2 ] || fail "the two runs did not have a display each" "$case_dir"/*.env
    if [ "$signal" = - ]; then
        # Each architecture's output under its own heading.
        for arch in "${archs[@]}"; do
            sed -n "/^== tests for $arch (exit status/,/^== /p" "$case_dir/out" >"$case_dir/$arch.shown"
            expect_text "$case_dir/$arch.shown" "1/2 Test #1: first_test"
        done
    fi
    end_case
done <<CASES
both pass|pass|-|0|100% tests passed
a test of x64 fails|x64|-|1|FAILED (x64): 2 - second_test (Failed)
a test of x86 fails|x86|-|1|FAILED (x86): 2 - second_test (Failed)
Ctrl-C ends both|wait|Ctrl-C|130|INTERRUPTED (x64)
Ctrl-C while the x86 tests do not end|deaf x86|Ctrl-C|130|INTERRUPTED (x86)
CASES

finish_file
