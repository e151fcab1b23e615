#!/usr/bin/env bash
# A tools/winenv.sh run leaves nothing behind, however it ends: its command ends well or fails,
# making the prefix fails, Ctrl-C reaches it (at several moments, making the prefix among them),
# or its display is killed. After each run, compared with before it, there is no process more
# with the test's prefix as WINEPREFIX (winenv sets it before it starts anything: Xvfb, the
# wineserver, Wine's services, testhost, pluginhost), nothing more in TMPDIR (the display's
# fifo, wineboot's output; the prefix's own wineserver folder may be new), nothing more in the
# prefix's Temp folder, and no socket of the run's display. An interrupted run ends within
# 2 seconds with status 130. A wineboot that fails shows its last lines and is tried once more.
# The cases run in order on the file's prefix, each leaving it to the next: made, half made, or
# made afresh.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

# The display of a run is read from its programs' environment: none but winenv may set it.
unset DISPLAY WINEPREFIX

fake_bin="$tests_dir/fake-bin"
real_wine=$(command -v wine)
testhost="$build/x86/testhost.exe"
plugin="$build/x86/npTessavok.dll"
stop_limit_ms=2000
temp_folder="$prefix/drive_c/users/$(id -un)/Temp"

# Sets run_files to the environment files of the processes with the test's prefix as WINEPREFIX.
find_run_files() {
    mapfile -t run_files < <(grep -lzxF "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null)
}

# One "process PID COMM" line for each of them.
describe_run_processes() {
    local file pid comm
    for file in "${run_files[@]}"; do
        pid=${file#/proc/}
        pid=${pid%/environ}
        { read -r comm <"/proc/$pid/comm"; } 2>/dev/null || continue
        echo "process $pid $comm"
    done
}

running() {
    local state
    { read -r _ _ state _ <"/proc/$1/stat"; } 2>/dev/null && [ "$state" != Z ]
}

# Notes the processes the run has now (seen) and the displays that its programs were given
# (displays).
look_at_run() {
    find_run_files
    if [ ${#run_files[@]} -gt 0 ]; then
        describe_run_processes >>"$case_dir/seen"
        grep -zhE '^DISPLAY=:[0-9]+$' "${run_files[@]}" 2>/dev/null | tr '\0' '\n' >>"$case_dir/displays"
    fi
}

# Looks at the run RUN while it is there.
watch_run() {
    local run=$1
    while running "$run"; do
        look_at_run
        sleep 0.1
    done
}

# What there is of the kinds a run may leave, one sorted line each.
traces() {
    find_run_files
    describe_run_processes
    find "$TMPDIR" -mindepth 1 -maxdepth 1 -printf 'in TMPDIR: %f\n'
    find "$temp_folder" -mindepth 1 -maxdepth 1 -printf 'in the Temp folder: %f\n' 2>/dev/null
} 2>/dev/null

# moment_came WHEN: "process NAME" (the run has a process named NAME), "says TEXT" (on its
# standard error) or "file NAME" (a stand-in has made FAKE_STATE/NAME).
moment_came() {
    local pid
    case $1 in
        process\ *)
            for pid in $(pgrep -x "${1#process }"); do
                grep -qzxF "WINEPREFIX=$prefix" "/proc/$pid/environ" 2>/dev/null && return 0
            done
            return 1
            ;;
        says\ *) grep -qF -- "${1#says }" "$case_dir/err" ;;
        file\ *) [ -e "$case_dir/${1#file }" ] ;;
    esac
}

# Waits for the moment WHEN of the run, or for its end; true when the moment came.
wait_for_moment() {
    while running "$run"; do
        moment_came "$1" && return 0
        sleep 0.02
    done
    return 1
}

# Ends the run's Xvfb outright, as a crash or the OOM killer would.
kill_display() {
    local line pid comm
    find_run_files
    while read -r _ pid comm; do
        [ "$comm" = Xvfb ] && kill -KILL "$pid" && line=1
    done < <(describe_run_processes)
    [ -n "${line:-}" ]
}

now_ms() { echo $((${EPOCHREALTIME/[.,]/} / 1000)); }

# The command of a case by its name in the table.
command_for() {
    case $1 in
        true) command=(true) ;;
        temp-file) command=(wine cmd /c 'echo left by the run>%TEMP%\left-by-the-run.txt') ;;
        exit-3) command=(wine cmd /c exit 3) ;;
        testhost) command=(wine "$testhost" --process-model out --call TestDlg --answer manual "$plugin") ;;
    esac
}

check_nothing_left() {
    local left
    traces | sort >"$case_dir/after"
    # The prefix's own wineserver folder (named in its file wineserver) goes with the prefix.
    left=$(comm -13 "$case_dir/before" "$case_dir/after" |
        grep -vxF "in TMPDIR: $(cat "$prefix/wineserver" 2>/dev/null)")
    if [ -n "$left" ]; then
        echo "$left" >"$case_dir/left"
        fail "the run left something behind" "$case_dir/left" "$case_dir/err"
    fi
    local display
    while read -r display; do
        display=${display#DISPLAY=:}
        if [ -S "/tmp/.X11-unix/X$display" ] && ! xdpyinfo -display ":$display" >/dev/null 2>&1; then
            fail "the run left the socket of its display :$display" "$case_dir/err"
        fi
    done < <(sort -u "$case_dir/displays" 2>/dev/null)
}

# name | wineboot fails (times) | wine reg hangs | command | when | then | status | winenv says
while IFS='|' read -r name boot_failures reg_stalls command_name moment action want_status says; do
    begin_case "nothing left: $name"
    traces | sort >"$case_dir/before"
    command_for "$command_name"
    [ "$command_name" != testhost ] || [ -f "$testhost" ] || fail "$testhost is not built"
    # The stand-ins (wineboot, and wine, which runs the real one but for testhost) only where
    # wineboot is to fail or wine reg to hang.
    path=$PATH
    [ "$boot_failures" = 0 ] && [ "$reg_stalls" = 0 ] || path="$fake_bin:$PATH"
    env PATH="$path" REAL_WINE="$real_wine" FAKE_STATE="$case_dir" FAKE_WINEBOOT_FAILURES="$boot_failures" \
        FAKE_REG_STALLS="$reg_stalls" "${in_winenv[@]}" "${command[@]}" >"$case_dir/out" 2>"$case_dir/err" &
    run=$!
    : >"$case_dir/seen"
    watch_run "$run" &
    watcher=$!
    if [ "$action" != - ]; then
        wait_for_moment "$moment" || fail "the run ended before the moment ($moment)" "$case_dir/err"
        # The moment may come between two looks of the watcher: one more look, before the signal.
        look_at_run
        signalled_ms=$(now_ms)
        case $action in
            Ctrl-C) kill -INT -- "-$run" ;;
            "kill the display") kill_display || fail "no Xvfb of the run to kill" ;;
        esac
    fi
    wait "$run"
    status=$?
    ended_ms=$(now_ms)
    wait "$watcher"
    # A run that was watched until its moment came was surely seen with its display.
    [ "$action" = - ] || [ -s "$case_dir/displays" ] || fail "the run's display was never seen" "$case_dir/err"
    expect_status "$want_status" "$status" "$case_dir/err"
    [ -z "$says" ] || expect_text "$case_dir/err" "$says"
    if [ "$action" != - ] && [ $((ended_ms - signalled_ms)) -gt $stop_limit_ms ]; then
        fail "the run ended $((ended_ms - signalled_ms)) ms after the signal (at most $stop_limit_ms)" "$case_dir/err"
    fi
    if [ "$boot_failures" -gt 0 ]; then
        # wineboot's last lines are shown, not all of them.
        expect_text "$case_dir/err" "winenv: | fake wineboot: try $boot_failures failed"
        expect_text "$case_dir/err" "winenv: | fake wineboot: line 40 of try $boot_failures"
        ! grep -qF "line 1 of try" "$case_dir/err" || fail "wineboot's first lines are shown" "$case_dir/err"
    fi
    check_nothing_left
    end_case
done <<'CASES'
making the prefix fails twice|2|0|true|-|-|2|could not create the Wine prefix
Ctrl-C while wineboot makes the prefix|0|0|true|process wineboot.exe|Ctrl-C|130|interrupted: ending what this run started
Ctrl-C while wine reg add hangs|0|1|true|file reg.stalled|Ctrl-C|130|interrupted: ending what this run started
making the prefix fails once, then succeeds|1|0|true|-|-|0|the second try of wineboot -i succeeded
a command that leaves a file in Temp|0|0|temp-file|-|-|0|
a command that fails|0|0|exit-3|-|-|3|
Ctrl-C while testhost and its plug-in process run|0|0|testhost|says dialog 102 (call 1) shown|Ctrl-C|130|interrupted: ending what this run started
the display is killed while testhost runs|0|0|testhost|says dialog 102 (call 1) shown|kill the display|130|went away: ending the run
CASES

finish_file
