#!/usr/bin/env bash
# tools/demo.sh inside tools/winenv.sh run (as make demo runs it), with a stand-in testhost for
# both of its runs (the two process models):
# each way the run can end, and what the demo says and returns for it. An interrupted run
# (testhost interrupted, a signal to the demo or to the whole run, the display gone) is
# reported as interrupted with status 130; manual answers without a display a person can see,
# and an answer that is not one, are refused before testhost starts.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

real_wine=$(command -v wine)
fake_bin="$tests_dir/fake-bin"

# display: xvfb (winenv's own), own (one a person could see: TESSAVOK_USE_DISPLAY=1 with a
#          display of the test's, which the test can take away), none (TESSAVOK_USE_DISPLAY=1
#          without DISPLAY)
# signal:  - (none), INT or TERM to the demo script, INT to the whole run (Ctrl-C)
# name | DEMO_ANSWER | display | testhost | signal | status | the demo says | testhost runs
while IFS='|' read -r name answer display testhost signal want_status says runs; do
    begin_case "demo: $name"
    build="$case_dir/build"
    mkdir -p "$build/x86"
    touch "$build/x86/testhost.exe" "$build/x86/pluginhost.exe" "$build/x86/npTessavok.dll"
    settings=(PATH="$fake_bin:$PATH" REAL_WINE="$real_wine" FAKE_STATE="$case_dir"
              FAKE_TESTHOST="$testhost" DEMO_ANSWER="$answer")
    case $display in
        xvfb) settings=(-u TESSAVOK_USE_DISPLAY "${settings[@]}") ;;
        own)
            start_own_display
            settings+=(TESSAVOK_USE_DISPLAY=1 DISPLAY="$own_display" FAKE_DISPLAY_PID="$own_display_pid")
            ;;
        none) settings=(-u DISPLAY TESSAVOK_USE_DISPLAY=1 "${settings[@]}") ;;
    esac
    env "${settings[@]}" "${in_winenv[@]}" bash "$root/tools/demo.sh" "$build" \
        >"$case_dir/out" 2>"$case_dir/err" &
    run=$!
    if [ "$signal" != - ]; then
        if ! wait_until test -e "$case_dir/waiting"; then
            fail "testhost did not start" "$case_dir/err"
        elif [ "$signal" = "INT run" ]; then
            kill -INT -- "-$run"
        else
            kill "-${signal% demo}" "$(cat "$case_dir/demo.pid")"
        fi
    fi
    wait "$run"
    expect_status "$want_status" $? "$case_dir/err"
    expect_text "$case_dir/err" "$says"
    if [ "$runs" = yes ]; then
        expect_text "$case_dir/testhost.args" "$answer"
    else
        expect_no_file "$case_dir/testhost.args"
    fi
    end_case
done <<'CASES'
as expected|ok,ok|xvfb|exit 0|-|0|demo: the run went as expected|yes
the plug-in misbehaved|ok,cancel|xvfb|exit 1|-|1|demo: the plug-in misbehaved|yes
testhost interrupted|ok,ok|xvfb|exit 130|-|130|demo: the run was interrupted|yes
SIGINT to the demo|ok,ok|xvfb|wait|INT demo|130|demo: the run was interrupted|yes
SIGTERM to the demo|ok,ok|xvfb|wait|TERM demo|130|demo: the run was interrupted|yes
Ctrl-C to the whole run|ok,ok|xvfb|wait|INT run|130|demo: the run was interrupted|yes
the display went away|ok,ok|own|lose-display|-|130|went away; no verdict on the plug-in|yes
an answer that is not one, refused before any run|ok,maybe|xvfb|exit 2|-|2|demo: DEMO_ANSWER=ok,maybe is not an answer|no
manual answers on Xvfb|manual|xvfb|exit 0|-|2|they would open on an invisible|no
manual answers, TESSAVOK_USE_DISPLAY=1 without DISPLAY|manual|none|exit 0|-|2|DISPLAY is not set|no
manual answers on a display a person sees|manual|own|exit 0|-|0|demo: the run went as expected|yes
CASES

finish_file
