#!/usr/bin/env bash
# A tools/winenv.sh run, a tools/winenv.sh prefix (the prefix made for a build), and a
# tools/desktops.sh run of a pool of desktops, leave nothing behind,
# however they end: the command ends well or fails, making the prefix fails, Ctrl-C reaches the
# run (at several moments, making the prefix and starting the desktops among them; to its whole
# process group, or to the run alone, which passes it on to its command; or while the run ends
# after its command), or its display is killed. After each run, compared with before it, there is no process more with the test's
# prefix or a desktop of its pool (PREFIX.desktops/N) as WINEPREFIX (winenv sets it before it
# starts anything: Xvfb, the wineserver, Wine's services, testhost, pluginhost), nothing more in
# TMPDIR (the display's fifo, wineboot's output, the pool's own folder; the prefixes' own
# wineserver folders may be new), nothing more in the Temp folder of the prefix or of a desktop,
# no display file of a desktop, and no socket of the run's displays. An interrupted run ends within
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
temp_folder="drive_c/users/$(id -un)/Temp"
pool="$prefix.desktops"
# The test's prefix and the desktops of its pool, as WINEPREFIX in a program's environment.
# shellcheck disable=SC2001 # escapes a class of characters
prefixes_pattern="^WINEPREFIX=$(sed 's/[][\\.*^$+?(){}|]/\\&/g' <<<"$prefix")(\.desktops/[0-9]+)?\$"

# Sets run_files to the environment files of the processes with the test's prefix, or a desktop of
# its pool, as WINEPREFIX.
find_run_files() {
    mapfile -t run_files < <(grep -lzE "$prefixes_pattern" /proc/[0-9]*/environ 2>/dev/null)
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
    local folder
    for folder in "$prefix" "$pool"/*/; do
        find "${folder%/}/$temp_folder" -mindepth 1 -maxdepth 1 -printf "in the Temp folder of ${folder%/}: %f\n"
    done
    find "$pool" -maxdepth 1 -name '*.display' -printf 'the display file of a desktop: %f\n'
} 2>/dev/null

# moment_came WHEN: "process NAME" (the run has a process named NAME), "says TEXT" (on its
# standard error), "file NAME" (a stand-in has made FAKE_STATE/NAME) or "pool file NAME" (the
# pool's folder has NAME).
moment_came() {
    local pid
    case $1 in
        process\ *)
            for pid in $(pgrep -x "${1#process }"); do
                grep -qzE "$prefixes_pattern" "/proc/$pid/environ" 2>/dev/null && return 0
            done
            return 1
            ;;
        says\ *) grep -qF -- "${1#says }" "$case_dir/err" ;;
        file\ *) [ -e "$case_dir/${1#file }" ] ;;
        pool\ file\ *) [ -e "$pool/${1#pool file }" ] ;;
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
        # tools/winenv.sh prefix takes none.
        none) command=() ;;
        temp-file) command=(wine cmd /c 'echo left by the run>%TEMP%\left-by-the-run.txt') ;;
        exit-3) command=(wine cmd /c exit 3) ;;
        testhost) command=(wine "$testhost" --process-model out --call TestDlg --answer manual "$plugin") ;;
        # On a desktop of the pool, as CTest starts a test that needs one.
        testhost-on-desktop-2)
            command=(env "CTEST_RESOURCE_GROUP_0_DESKTOPS=id:2,slots:1" bash "$root/tools/desktops.sh" use
                     wine "$testhost" --process-model out --call TestDlg --answer manual "$plugin")
            ;;
        temp-file-on-each-desktop)
            # shellcheck disable=SC2016 # expanded by the command's own shell
            command=(bash -c 'for id in 1 2; do
                CTEST_RESOURCE_GROUP_0_DESKTOPS=id:$id,slots:1 bash "$0" use \
                    wine cmd /c "echo left by the run>%TEMP%\left-by-the-run.txt" || exit
            done' "$root/tools/desktops.sh")
            ;;
        # Says which signal reached it first, as testhost prints its report on Ctrl-C and not
        # on the run's end of what is left (SIGTERM).
        signal-note)
            # shellcheck disable=SC2016 # expanded by the command's own shell
            command=(bash -c 'trap "echo the command got SIGINT >&2; exit 130" INT
                trap "echo the command got SIGTERM >&2; exit 143" TERM
                touch "$0/command.ready"
                for _ in $(seq 600); do sleep 0.1; done' "$case_dir")
            ;;
        *) echo "nothing-left.sh: no command named $1" >&2; exit 2 ;;
    esac
}

# The run: tools/winenv.sh run (winenv), tools/winenv.sh prefix (prefix, as make test makes
# a prefix while it builds) or tools/desktops.sh run of a pool of two (pool).
runner_for() {
    case $1 in
        winenv) runner=("${in_winenv[@]}") ;;
        prefix) runner=(timeout "$run_limit" bash "$winenv" prefix) ;;
        pool) runner=(env TESSAVOK_POOL_SIZE=2 timeout "$run_limit" bash "$root/tools/desktops.sh" run
                      "$case_dir/desktops.json") ;;
    esac
}

# The stand-in's setting that makes a step of the run hang, by its name in the table.
stall_for() {
    case $1 in
        -) stalls=() ;;
        "wine reg add") stalls=(FAKE_REG_STALLS=1) ;;
        "the end's wineserver -k") stalls=(FAKE_SERVER_STALLS=1) ;;
        *) echo "nothing-left.sh: no stall named $1" >&2; exit 2 ;;
    esac
}

check_nothing_left() {
    local left own=(-e "") file
    traces | sort >"$case_dir/after"
    # The prefixes' own wineserver folders (named in their files wineserver) go with them.
    for file in "$prefix/wineserver" "$pool"/*/wineserver; do
        [ -f "$file" ] && own+=(-e "in TMPDIR: $(cat "$file")")
    done
    left=$(comm -13 "$case_dir/before" "$case_dir/after" | grep -vxF "${own[@]}")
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

# name | run | wineboot fails (times) | what hangs | command | when | then | status | the run says
while IFS='|' read -r name runner_name boot_failures stall command_name moment action want_status says; do
    begin_case "nothing left: $name"
    traces | sort >"$case_dir/before"
    command_for "$command_name"
    runner_for "$runner_name"
    [ "$command_name" != testhost ] || [ -f "$testhost" ] || fail "$testhost is not built"
    # The stand-ins (wineboot, and wine, which runs the real one but for testhost) only where
    # wineboot is to fail or wine reg to hang.
    path=$PATH
    stall_for "$stall"
    [ "$boot_failures" = 0 ] && [ "$stall" = - ] || path="$fake_bin:$PATH"
    env PATH="$path" REAL_WINE="$real_wine" FAKE_STATE="$case_dir" FAKE_WINEBOOT_FAILURES="$boot_failures" \
        "${stalls[@]}" "${runner[@]}" "${command[@]}" >"$case_dir/out" 2>"$case_dir/err" &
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
            # To the run's script alone, as a parent process that passes it on does: not to
            # timeout ($run), which passes it on to its whole process group.
            "Ctrl-C to the run alone") kill -INT "$(pgrep -P "$run")" ;;
            "kill the display") kill_display || fail "no Xvfb of the run to kill" ;;
            *) echo "nothing-left.sh: no action named $action" >&2; exit 2 ;;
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
    # Ctrl-C, to the group or to the run alone, reaches testhost, which prints its report so far:
    # the browser process's own, which has seen the dialog open at the moment of the signal.
    if [ "$command_name" = testhost ] && [[ $action == Ctrl-C* ]]; then
        expect_text "$case_dir/out" "dialog 102 of call 1: owned by"
        expect_text "$case_dir/out" "result: interrupted"
        # Out of process the report so far names the plug-in process, which is not testhost's.
        if grep -q '^process model: out' "$case_dir/out"; then
            ids=$(sed -n 's/^  browser process \([0-9]*\), plug-in process \([0-9]*\)$/\1 \2/p' "$case_dir/out")
            if [ -z "$ids" ] || [ "${ids% *}" = "${ids#* }" ]; then
                fail "the report so far names no plug-in process of its own: '$ids'" "$case_dir/out"
            fi
        fi
    fi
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
Ctrl-C while the prefix is made for a build|prefix|0|-|none|process wineboot.exe|Ctrl-C|130|interrupted: ending what this run started
making the prefix fails twice|winenv|2|-|true|-|-|2|could not create the Wine prefix
Ctrl-C while wineboot makes the prefix|winenv|0|-|true|process wineboot.exe|Ctrl-C|130|interrupted: ending what this run started
Ctrl-C while wine reg add hangs|winenv|0|wine reg add|true|file reg.stalled|Ctrl-C|130|interrupted: ending what this run started
making the prefix fails once, then succeeds|winenv|1|-|true|-|-|0|the second try of wineboot -i succeeded
a command that leaves a file in Temp|winenv|0|-|temp-file|-|-|0|
a command that fails|winenv|0|-|exit-3|-|-|3|
Ctrl-C while the run ends after its command|winenv|0|the end's wineserver -k|true|file server.stalled|Ctrl-C|130|interrupted while ending
Ctrl-C while testhost and its plug-in process run|winenv|0|-|testhost|says dialog 102 (call 1) shown|Ctrl-C|130|interrupted: ending what this run started
Ctrl-C to the run alone passes it on to the command|winenv|0|-|signal-note|file command.ready|Ctrl-C to the run alone|130|the command got SIGINT
Ctrl-C to the run alone while testhost runs|winenv|0|-|testhost|says dialog 102 (call 1) shown|Ctrl-C to the run alone|130|testhost: interrupted
the display is killed while testhost runs|winenv|0|-|testhost|says dialog 102 (call 1) shown|kill the display|130|went away: ending the run
a pool whose command leaves a file in each desktop's Temp|pool|0|-|temp-file-on-each-desktop|-|-|0|2 desktops, copies of
a pool whose command fails|pool|0|-|exit-3|-|-|3|
Ctrl-C while the pool's desktops start|pool|0|-|true|pool file 1.display|Ctrl-C|130|interrupted: ending the pool
Ctrl-C while testhost runs on a desktop of the pool|pool|0|-|testhost-on-desktop-2|says dialog 102 (call 1) shown|Ctrl-C|130|interrupted: ending the pool
the prefix mended for a build|prefix|0|-|none|-|-|0|
CASES

finish_file
