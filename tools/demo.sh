#!/usr/bin/env bash
# The dialog test end to end, in both process models: testhost loads the x86 plug-in in a
# real Win32 process (in), then has a plug-in process of its own load it (out, as
# multi-process browsers ran plug-ins); each time it calls TestDlg, answers both dialogs with
# real clicks (or leaves them to you), prints the report and leaves pictures of the dialogs
# and of the injected click and its timeline in BUILD-DIR/demo/in and BUILD-DIR/demo/out.
# Then each model once more with a person at the screen clicking the page in the pause
# between the dialogs (--input-probe, into BUILD-DIR/demo/in-person and out-person; not with
# manual answers, where the person is you): the probe's own focus move blocks the browser's
# thread out of process, so the plain runs are the ones whose stalls compare the models. A
# table of the runs side by side ends it, after BUILD-DIR/demo/timeline.png, all the runs'
# timelines one above the other on one time scale. Runs inside tools/winenv.sh run (make
# demo does both), so the display and the Wine prefix are up.
#
# Usage:
#   tools/demo.sh BUILD-DIR
#
# Settings (environment):
#   DEMO_ANSWER   ok,ok (default), ok,cancel, cancel,ok, cancel,cancel, or manual to answer
#                 the dialogs yourself; manual needs a display you can see:
#                 TESSAVOK_USE_DISPLAY=1 DEMO_ANSWER=manual make demo
# Exit status: the worst of the runs' testhost status (0 as expected, 1 the plug-in
# misbehaved, 2 not runnable), or 130 when a run was interrupted (Ctrl-C, SIGINT or SIGTERM to
# this script or to testhost, or the display went away during the run): an interrupted run
# says nothing about the plug-in, and the demo stops there.
set -uo pipefail

# shellcheck source-path=SCRIPTDIR source=usage.sh
source "$(dirname "$0")/usage.sh"
[ $# -ge 1 ] || { print_usage "$0"; exit 2; }
build=$1
answer=${DEMO_ANSWER:-ok,ok}
testhost="$build/x86/testhost.exe"
timelines="$build/x86/timelines.exe"
plugin="$build/x86/npTessavok.dll"
demo="$build/demo"

say() { echo "demo: $*" >&2; }

# A wrong answer is refused once, before any run, not by each of the runs.
case $answer in
    ok,ok | ok,cancel | cancel,ok | cancel,cancel | manual) ;;
    *)
        say "DEMO_ANSWER=$answer is not an answer: use ok,ok, ok,cancel, cancel,ok, cancel,cancel or manual"
        exit 2
        ;;
esac

# A person at the screen in the pause between the dialogs; not over a person's own answers.
with_person=1
[ "$answer" = manual ] && with_person=""

for file in "$testhost" "$build/x86/pluginhost.exe" "$plugin"; do
    if [ ! -f "$file" ]; then
        say "$file is missing; build first (make demo does)"
        exit 2
    fi
done

# tools/winenv.sh says whether its display is one a person can see.
if [ "$answer" = manual ] && [ "${TESSAVOK_VISIBLE_DISPLAY:-0}" != 1 ]; then
    if [ "${TESSAVOK_USE_DISPLAY:-0}" = 1 ]; then
        say "DEMO_ANSWER=manual leaves the dialogs to you, but DISPLAY is not set, so they would"
        say "open on an invisible virtual display. Set DISPLAY to your own display:"
        say "  DISPLAY=:0 TESSAVOK_USE_DISPLAY=1 DEMO_ANSWER=manual make demo"
    else
        say "DEMO_ANSWER=manual leaves the dialogs to you, but they would open on an invisible"
        say "virtual display. Run it on your own display instead:"
        say "  TESSAVOK_USE_DISPLAY=1 DEMO_ANSWER=manual make demo"
    fi
    exit 2
fi

# shellcheck source-path=SCRIPTDIR source=dialog-locale.sh
source "$(dirname "$0")/dialog-locale.sh"
say "$dialog_locale_note"

say "display ${DISPLAY:-none}, Wine prefix ${WINEPREFIX:-default}; c:\\log.txt is ${WINEPREFIX:-~/.wine}/drive_c/log.txt"
if [ "$answer" = manual ]; then
    say "press the buttons of both dialogs yourself, in each run; dialog 103 clicks its owner by itself first"
else
    say "answering the dialogs with $answer"
fi

# Without xdpyinfo (tools/winenv.sh install brings it) nothing is concluded about the display.
display_gone() {
    command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1
}

# testhost runs in the background so that a signal to this script is seen at once and passed
# on as Ctrl-C; the subshell undoes the ignoring of SIGINT that background commands get.
interrupted=""
run_pid=""
trap 'interrupted=1; [ -z "$run_pid" ] || kill -INT "$run_pid" 2>/dev/null' INT TERM
interrupted_status=130

# One run of the dialog test in one process model, its pictures and JSON in demo/FOLDER, with
# testhost's further OPTIONS; sets status to testhost's, or to 130 when the run was
# interrupted.
#   run_model MODEL FOLDER [OPTIONS...]
run_model() {
    local model=$1
    local shots="$demo/$2"
    shift 2
    local options=("$@")
    mkdir -p "$shots"
    rm -f "$shots"/*.png "$shots/report.json"
    echo >&2
    say "process model $model: running $testhost --process-model $model --call TestDlg --answer $answer ${options[*]} --shots $shots $plugin"
    echo >&2
    ( trap - INT; exec env "${dialog_locale_env[@]}" wine "$testhost" --process-model "$model" --call TestDlg \
        --answer "$answer" "${options[@]}" --shots "$shots" --json "$shots/report.json" "$plugin" ) &
    run_pid=$!
    # wait returns early for each signal; wait again until testhost itself has ended.
    while :; do
        wait "$run_pid"
        status=$?
        kill -0 "$run_pid" 2>/dev/null || break
    done
    run_pid=""

    echo >&2
    if [ "$status" = $interrupted_status ] || [ -n "$interrupted" ]; then
        say "the run was interrupted: no verdict on the plug-in"
        status=$interrupted_status
    elif [ "$status" != 0 ] && display_gone; then
        say "the run was interrupted: the display $DISPLAY went away; no verdict on the plug-in"
        status=$interrupted_status
    else
        case $status in
            0) say "the run went as expected" ;;
            1) say "the plug-in misbehaved (see problems: in the report)" ;;
            *) say "testhost could not run the plug-in (exit status $status)" ;;
        esac
    fi
    local pictures=()
    for name in dialog102 dialog103 injection timeline; do
        [ -f "$shots/$name.png" ] && pictures+=("$shots/$name.png")
    done
    if [ ${#pictures[@]} -gt 0 ]; then say "pictures: ${pictures[*]}"; fi
    if [ -f "$shots/report.json" ]; then say "the same report as JSON: $shots/report.json"; fi
}

# The runs' timelines on one time scale, drawn from their JSON reports; nothing to draw when
# a plain run left no report. The picture says nothing about the plug-in, so a failure to draw
# it is said and leaves the status alone.
compare_timelines() {
    local picture="$demo/timeline.png"
    rm -f "$picture"
    [ -f "$demo/in/report.json" ] && [ -f "$demo/out/report.json" ] || return 0
    local reports=("$demo/in/report.json" "$demo/out/report.json")
    for folder in in-person out-person; do
        [ -n "$with_person" ] && [ -f "$demo/$folder/report.json" ] && reports+=("$demo/$folder/report.json")
    done
    if [ ! -f "$timelines" ]; then
        say "$timelines is missing, so the runs' timelines are not compared (make demo builds it)"
    elif ! env "${dialog_locale_env[@]}" wine "$timelines" "$picture" "${reports[@]}"; then
        say "the runs' timelines could not be drawn side by side"
    fi
}

runs=("in in" "out out")
[ -n "$with_person" ] && runs+=("in in-person --input-probe" "out out-person --input-probe")
rm -rf "$demo/in-person" "$demo/out-person"
worst=0
for run in "${runs[@]}"; do
    read -r -a words <<<"$run"
    run_model "${words[@]}"
    [ "$status" = $interrupted_status ] && exit $interrupted_status
    [ "$status" -gt "$worst" ] && worst=$status
done
compare_timelines

echo >&2
say "dialog102.png / dialog103.png: each dialog as it was shown; injection.png: the screen"
say "  at the injected click, owner (blue) and dialog (orange) outlined, the click point (red)"
say "  and the dialog's centre (green) marked; timeline.png: the run in time, its calls,"
say "  dialogs, log lines and click over how long the browser window (and out of process the"
say "  plug-in process) left its probes unanswered"
echo
echo "the dialog test in both process models:"
table=(-DIN="$demo/in/report.json" -DOUT="$demo/out/report.json" -DCOMPARED="$demo/timeline.png")
[ -n "$with_person" ] && table+=(-DIN_PERSON="$demo/in-person/report.json"
                                 -DOUT_PERSON="$demo/out-person/report.json")
cmake "${table[@]}" -P "$(dirname "$0")/demo-table.cmake" 2>&1
exit "$worst"
