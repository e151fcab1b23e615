#!/usr/bin/env bash
# tools/testhost and tools/timelines as a person types them: the architecture chosen by the
# DLL's machine (or a folder's np*.dll, or --arch / TESSAVOK_ARCH), every option and the exit
# status passed through (the system's error texts in English though the locale is Chinese),
# Ctrl-C to the whole command (as a terminal sends it) ending it with
# status 130 within 2 seconds and nothing of the run left; and tools/winenv.sh run given a
# Windows program without wine refusing it with a hint.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

unset DISPLAY WINEPREFIX TESSAVOK_ARCH
export TESSAVOK_BUILD="$build"
stop_limit_ms=2000
now_ms() { echo $((${EPOCHREALTIME/[.,]/} / 1000)); }
leftovers() { grep -lzxF "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null; }

# name | command (run by bash from the project's root; $B is the build) | Ctrl-C when it says
# (- for none) | status | it prints
while IFS='|' read -r name command moment want_status says; do
    begin_case "wrappers: $name"
    (cd "$root" && B=$build exec timeout "$run_limit" bash -c "$command") >"$case_dir/out" 2>&1 &
    run=$!
    if [ "$moment" != - ]; then
        if wait_for_text "$case_dir/out" "$moment"; then
            signalled_ms=$(now_ms)
            kill -INT -- "-$run"
        else
            fail "the moment never came ($moment)" "$case_dir/out"
        fi
    fi
    wait "$run"
    status=$?
    if [ "$moment" != - ]; then
        elapsed=$(($(now_ms) - signalled_ms))
        [ "$elapsed" -le $stop_limit_ms ] || fail "it ended $elapsed ms after Ctrl-C (at most $stop_limit_ms)" "$case_dir/out"
    fi
    expect_status "$want_status" "$status" "$case_dir/out"
    expect_text "$case_dir/out" "$says"
    left=$(leftovers)
    [ -z "$left" ] || fail "the run left processes behind: $left" "$case_dir/out"
    end_case
done <<'CASES'
testhost's own --help|tools/testhost --help|-|0|usage: testhost [options] DLL-or-folder
a usage error keeps testhost's status and words|tools/testhost --no-such-option $B/x86/npTessavok.dll|-|2|testhost: unknown option --no-such-option
an x86 DLL runs the x86 testhost|tools/testhost --call-default $B/x86/npTessavok.dll|-|0|  x86 host, screen
an x64 DLL runs the x64 testhost|tools/testhost --call-default $B/x64/npTessavok.dll|-|0|  x64 host, screen
a folder of x64 plug-ins runs the x64 testhost|tools/testhost --call-default $B/x64|-|0|  x64 host, screen
--arch chooses, and is not passed on|tools/testhost --arch x64 --call-default $B/x64/npTessavok.dll|-|0|  x64 host, screen
TESSAVOK_ARCH chooses over the DLL|TESSAVOK_ARCH=x86 tools/testhost --call-default $B/x64/npTessavok.dll|-|2|an x64 DLL, and this testhost is x86
the system's error texts in English under the dialogs' locale|tools/testhost --json /nonexistent/x.json $B/x86/npTessavok.dll|-|2|cannot be written: Path not found
an unknown architecture|tools/testhost --arch arm $B/x86/npTessavok.dll|-|2|testhost: unknown architecture 'arm'
Ctrl-C during dialog 102, out of process|tools/testhost --process-model out --call TestDlg $B/x86/npTessavok.dll|dialog 102 (call 1) shown|130|result: interrupted
timelines draws a run's report|tools/testhost --call-default --json $B/wrappers.json $B/x86/npTessavok.dll >/dev/null && tools/timelines $B/wrappers.png $B/wrappers.json && test -s $B/wrappers.png && echo drawn; rm -f $B/wrappers.json $B/wrappers.png|-|0|drawn
a Windows program given to winenv without wine|bash tools/winenv.sh run $B/x86/testhost.exe --help|-|2|is a Windows program: run it with wine
CASES

finish_file
