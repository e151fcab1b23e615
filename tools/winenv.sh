#!/usr/bin/env bash
# The one place that knows how to get the packages, start Xvfb and run Wine for this project.
# Used by the Makefile (tests, demo, benchmark) and by CI.
#
# Usage:
#   tools/winenv.sh install        install the cross compilers, Wine, Xvfb and clang (with its
#                                  sanitizer and fuzzer runtime, and llvm-cov) when missing
#   tools/winenv.sh install demo   the same, plus the Chinese (Simplified) locale and a CJK font,
#                                  so the demo's dialogs show their button texts as designed
#   tools/winenv.sh has-demo-locale  exit 0 when that locale and font are there
#   tools/winenv.sh run CMD ARGS   start Xvfb and the project's Wine prefix, run CMD, stop both;
#                                  exits with CMD's status (130 when interrupted); a Windows
#                                  program as CMD is refused with a hint (it needs wine)
#   tools/winenv.sh prefix         make or mend the prefix and leave it at rest (no wineserver),
#                                  ready to be copied (make test makes it while it builds)
#   tools/winenv.sh copy DEST...   make or mend the prefix, then copy it, at rest (no wineserver),
#                                  to each folder DEST, made afresh: Wine's programs, libraries
#                                  and tables, which it only reads, as hard links, every other
#                                  file (the registry, c:\log.txt, the Temp folder) as a file
#                                  of the copy's own
#   tools/winenv.sh serve FILE     start Xvfb and the prefix's wineserver (with that display),
#                                  write the display's name to FILE, and keep both until the
#                                  standard input ends; then end them at once, without saving
#                                  the registry (tools/desktops.sh: one desktop of a pool)
#
# One run at a time uses a prefix: a second run on the same prefix waits for the first to end
# (the lock is the file PREFIX.lock beside it). A run inside a run on the same prefix just runs
# its command in the outer run's display and prefix. A prefix whose creation did not finish
# (no completion mark), or in which Wine does not start, is removed and made afresh.
#
# Settings (environment):
#   TESSAVOK_WINEPREFIX  the project's own Wine prefix (default: build/wineprefix); c:\log.txt
#                        is TESSAVOK_WINEPREFIX/drive_c/log.txt
#   TESSAVOK_SCREEN      Xvfb screen geometry (default: 1280x1024x24)
#   TESSAVOK_USE_DISPLAY set to 1 to use the DISPLAY you have (a real desktop) instead of Xvfb
#
# Set for CMD: DISPLAY, WINEPREFIX, and TESSAVOK_VISIBLE_DISPLAY=1 when the display is one a
# person can see (TESSAVOK_USE_DISPLAY=1 with DISPLAY set), 0 when it is Xvfb.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=usage.sh
source "$here/usage.sh"

packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32 wine64 xvfb x11-utils cmake ninja-build
          googletest shellcheck clang-format clang libclang-rt-dev llvm)
commands=(i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix i686-w64-mingw32-windres wine Xvfb
          xdpyinfo cmake ninja shellcheck clang-format clang++ llvm-cov llvm-profdata)

missing_tools() {
    local missing=()
    for c in "${commands[@]}"; do command -v "$c" >/dev/null 2>&1 || missing+=("$c"); done
    [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
    [ -x /usr/lib/wine/wine64 ] || missing+=(wine64)
    [ -x /usr/lib/wine/wine ] || missing+=(wine32)
    # clang's runtime for -fsanitize=fuzzer, address and undefined (fuzz/); Debian puts it in
    # libclang-rt-NN-dev, which clang only recommends.
    if command -v clang++ >/dev/null 2>&1; then
        [ -f "$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a" ] ||
            missing+=(libclang-rt-dev)
    fi
    echo "${missing[@]:-}"
}

demo_packages=(locales fonts-wqy-microhei)

has_demo_locale() {
    locale -a 2>/dev/null | grep -i '^zh_CN\.utf-\?8$' >/dev/null && fc-list 2>/dev/null | grep -i wqy >/dev/null
}

cmd_install() {
    local want_demo=0
    [ "${1:-}" = demo ] && want_demo=1
    local missing
    missing=$(missing_tools)
    local wanted=()
    [ -n "$missing" ] && wanted+=("${packages[@]}")
    if [ $want_demo = 1 ] && ! has_demo_locale; then
        wanted+=("${demo_packages[@]}")
        missing="$missing zh_CN-locale"
    fi
    [ ${#wanted[@]} -eq 0 ] && return 0
    echo "winenv: missing: $missing" >&2
    local install_cmd="dpkg --add-architecture i386 && apt-get update && apt-get install -y ${wanted[*]}"
    if [ "$(id -u)" != 0 ]; then
        echo "winenv: run as root to install them:" >&2
        echo "  sudo sh -c '$install_cmd'" >&2
        [ $want_demo = 1 ] && echo "  sudo localedef -i zh_CN -f UTF-8 zh_CN.UTF-8" >&2
        exit 2
    fi
    echo "winenv: installing ${wanted[*]} (a few minutes on a fresh machine)" >&2
    dpkg --add-architecture i386
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${wanted[@]}" >/dev/null
    if [ $want_demo = 1 ] && ! has_demo_locale; then
        localedef -i zh_CN -f UTF-8 zh_CN.UTF-8 || echo "winenv: could not make the zh_CN locale" >&2
    fi
    missing=$(missing_tools)
    if [ -n "$missing" ]; then
        echo "winenv: still missing after install: $missing" >&2
        exit 2
    fi
}

say() { echo "winenv: $*" >&2; }

ready_mark=.tessavok-ready
lock_fd=""
started_wineserver=""
xvfb_pid=""
xvfb_ended=""
display_number=""
# The run's own folder in TMPDIR (the display's fifo, wineboot's output), removed at its end.
run_tmp=""
# NAME=1 in the environment of every program the run starts: the wineserver, Wine's services and
# the Wine programs leave the process tree, but keep their environment, so this finds them all.
run_mark=""
run_pids=()
cmd_pid=""
interrupted=""
stopping=""
waited_status=0
# Given by the caller; wineboot's output (shown only when it fails) uses it, or Wine's errors.
caller_winedebug=${WINEDEBUG:-}
# An interrupted command's time to end by itself (testhost prints its report so far).
command_grace=1
temp_folder=""
temp_before=()
# Whether the end of the run lets the wineserver save the registry (a desktop of a pool, made
# afresh for each pool, does not).
save_registry=1

on_signal() {
    # A second Ctrl-C (a terminal's, or the one timeout passes on) must not cut the end short:
    # exit in the middle of it would leave the rest running. Ctrl-C while the end waits for the
    # registry to be saved stops that wait (stop_all).
    if [ -n "$stopping" ]; then
        [ -n "$interrupted" ] || say "interrupted while ending: not waiting for the registry to be saved"
        interrupted=1
        return 0
    fi
    interrupted=1
    trap '' INT TERM
    say "interrupted: ending what this run started"
    exit 130
}

# Waits for the program PID that the run started in the background and sets waited_status:
# bash runs the trap for Ctrl-C at once during wait, but only after a program in the foreground
# has ended, which a Wine program may not do for minutes. The run ends when its Xvfb ends first,
# since nothing can run without the display.
wait_for() {
    local pid=$1 ended=""
    local watched=("$pid")
    [ -z "$xvfb_pid" ] || [ -n "$xvfb_ended" ] || watched+=("$xvfb_pid")
    waited_status=0
    wait -n -p ended "${watched[@]}" || waited_status=$?
    if [ -n "$xvfb_pid" ] && [ "${ended:-}" = "$xvfb_pid" ]; then
        xvfb_ended=1
        say "the display $DISPLAY went away: ending the run"
        interrupted=1
        exit 130
    fi
}

# Waits up to SECONDS for the program PID that the run started to end; true when it has.
wait_briefly() {
    local pid=$1 ended
    sleep "$2" &
    local sleeper=$!
    wait -n -p ended "$pid" "$sleeper" 2>/dev/null
    # SIGKILL: the end of the run ignores SIGTERM, and so does a sleep it starts.
    kill -KILL "$sleeper" 2>/dev/null || true
    wait "$sleeper" 2>/dev/null || true
    [ "${ended:-}" = "$pid" ]
}

# step CMD...: runs CMD (a program or a function of this script) as one step of the run.
step() {
    "$@" &
    wait_for $!
    return "$waited_status"
}

quietly() { "$@" </dev/null >/dev/null 2>&1; }

# Runs a program without the prefix's lock: a wineserver, Wine's services or an Xvfb may outlive
# this script (when it is killed), and must not keep the prefix locked for ever.
unlocked() {
    if [ -n "$lock_fd" ]; then "$@" {lock_fd}>&-; else "$@"; fi
}

# Sets run_pids to the processes the run started that are still there, but its Xvfb (ended last).
find_run_processes() {
    local files=() file pid
    run_pids=()
    mapfile -t files < <(env -u "$run_mark" grep -lzxF "$run_mark=1" /proc/[0-9]*/environ 2>/dev/null)
    for file in "${files[@]}"; do
        pid=${file#/proc/}
        pid=${pid%/environ}
        [ "$pid" = "$$" ] || [ "$pid" = "$xvfb_pid" ] || run_pids+=("$pid")
    done
}

# Ends whatever the run started that is still there (a program of the command that outlived it,
# one that ignores Ctrl-C): SIGTERM, then SIGKILL from a quarter of a second on, until none is
# left, since a program that is ending may still start another (wineboot starts Wine's
# services). Three seconds at the most.
end_run_processes() {
    local round signal=TERM
    for ((round = 1; round <= 60; round++)); do
        find_run_processes
        [ ${#run_pids[@]} -gt 0 ] || return 0
        [ "$round" -le 5 ] || signal=KILL
        kill "-$signal" "${run_pids[@]}" 2>/dev/null || true
        sleep 0.05
    done
    say "could not end these programs of the run: ${run_pids[*]}"
}

# An interrupted command gets Ctrl-C (Ctrl-C from a terminal has reached it already; a signal to
# this script alone has not) and a moment to end by itself.
end_command() {
    [ -n "$cmd_pid" ] || return 0
    kill -INT "$cmd_pid" 2>/dev/null || true
    wait_briefly "$cmd_pid" "$command_grace" || true
}

stop_wineserver() {
    # wineserver -k on a folder that never had a wineserver would make one.
    [ -f "$WINEPREFIX/wineserver" ] || return 0
    quietly unlocked timeout 5 wineserver -k || true
    quietly unlocked timeout 5 wineserver -w || true
}

stop_display() {
    [ -n "$xvfb_pid" ] || return 0
    if [ -z "$xvfb_ended" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        if ! wait_briefly "$xvfb_pid" 1; then
            kill -KILL "$xvfb_pid" 2>/dev/null || true
            wait "$xvfb_pid" 2>/dev/null || true
        fi
    fi
    # An X server killed outright leaves its socket behind (unless another server has taken its
    # display number since).
    local socket="/tmp/.X11-unix/X$display_number"
    if [ -n "$display_number" ] && [ -S "$socket" ] && ! quietly timeout 2 xdpyinfo -display ":$display_number"; then
        rm -f "$socket"
    fi
}

# The prefix's Temp folder is the run's while it holds the prefix: what its programs leave there
# (a program that is killed deletes none of its temp files) is removed at its end.
note_temp_folder() {
    temp_folder="$WINEPREFIX/drive_c/users/$(id -un)/Temp"
    mapfile -d '' -t temp_before < <(find "$temp_folder" -mindepth 1 -maxdepth 1 -printf '%f\0' 2>/dev/null)
}

clear_temp_folder() {
    [ -n "$temp_folder" ] && [ -d "$temp_folder" ] || return 0
    local -A kept=()
    local name
    for name in "${temp_before[@]}"; do kept[$name]=1; done
    while IFS= read -r -d '' name; do
        [ -n "${kept[$name]:-}" ] || rm -rf "${temp_folder:?}/$name"
    done < <(find "$temp_folder" -mindepth 1 -maxdepth 1 -printf '%f\0' 2>/dev/null)
}

# Everything the run started ends, on every path: the end of the command, a failure, Ctrl-C,
# SIGTERM, the display going away.
stop_all() {
    stopping=1
    # Nor may a signal's trap cut short what the end does (the reading of the list of programs
    # still left, for one).
    trap '' INT TERM
    end_command
    # Asked to stop, the wineserver ends its programs and saves the registry, which took seconds
    # under load; an interrupted run has no time for that, and loses only what its programs
    # changed in the registry (the prefix's own settings were saved when it was made).
    if [ -z "$interrupted" ] && [ -n "$save_registry" ] && [ -n "$started_wineserver" ]; then
        # In the background, since wait returns at once for Ctrl-C (as the run's steps are
        # waited for, but not through wait_for, whose exit would cut the end short): an
        # interrupted save is ended with the rest, and the run still exits with 130.
        trap on_signal INT TERM
        unlocked stop_wineserver &
        wait "$!" || true
        trap '' INT TERM
    fi
    end_run_processes
    # A wineserver ended while it saved the registry leaves the file it was writing.
    [ -z "$started_wineserver" ] || rm -f "$WINEPREFIX"/reg[0-9a-f]*.tmp
    stop_display
    clear_temp_folder
    [ -z "$run_tmp" ] || rm -rf "$run_tmp"
    [ -z "$interrupted" ] || exit 130
}

start_xvfb() {
    local screen=${TESSAVOK_SCREEN:-1280x1024x24}
    local fifo="$run_tmp/display"
    mkfifo "$fifo"
    # -displayfd lets Xvfb pick a free display itself, so parallel runs never collide. Started
    # directly, not through a shell function, so that $! is the server's own pid (setsid does
    # not fork here: a background program is no process group leader); in a session of its own,
    # so that Ctrl-C, which a terminal sends to its whole process group, does not take the
    # display away from Wine programs that are still ending. The prefix is not locked yet.
    setsid Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    if ! read -r -t 20 display_number <"$fifo"; then
        say "Xvfb did not start"
        exit 2
    fi
    export DISPLAY=":$display_number"
}

start_display() {
    if [ "${TESSAVOK_USE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then
        say "using the display $DISPLAY"
        export TESSAVOK_VISIBLE_DISPLAY=1
        return
    fi
    if [ "${TESSAVOK_USE_DISPLAY:-0}" = 1 ]; then
        say "TESSAVOK_USE_DISPLAY=1 but DISPLAY is not set: using Xvfb, which nobody sees"
    fi
    start_xvfb
    export TESSAVOK_VISIBLE_DISPLAY=0
}

# Two runs on one prefix would share its wineserver, and the first to end would stop it under
# the other: each run holds the prefix's lock from before its first Wine program to after the
# wineserver has stopped.
lock_prefix() {
    exec {lock_fd}>"$WINEPREFIX.lock"
    if ! flock -n "$lock_fd"; then
        say "waiting for another run on this prefix ($WINEPREFIX) to end"
        # flock keeps the lock's file open: it is not run unlocked.
        step flock "$lock_fd" || { say "could not lock $WINEPREFIX.lock"; exit 2; }
    fi
    export TESSAVOK_LOCKED_PREFIX=$WINEPREFIX
}

remove_prefix() {
    # Only what Wine made: never a folder that TESSAVOK_WINEPREFIX names by mistake.
    if [ -n "$(ls -A "$WINEPREFIX")" ] && [ ! -e "$WINEPREFIX/system.reg" ] &&
        [ ! -d "$WINEPREFIX/dosdevices" ] && [ ! -d "$WINEPREFIX/drive_c" ]; then
        say "$WINEPREFIX is not a Wine prefix; not removing it (choose another TESSAVOK_WINEPREFIX)"
        exit 2
    fi
    # This Wine keeps a folder for the prefix's wineserver in TMPDIR, named in the prefix's file
    # wineserver; it goes with the prefix.
    local server_dir=""
    [ ! -f "$WINEPREFIX/wineserver" ] || server_dir=$(head -c 64 "$WINEPREFIX/wineserver")
    rm -rf "$WINEPREFIX"
    if [[ $server_dir =~ ^wine-[A-Za-z0-9]+$ ]]; then rm -rf "${TMPDIR:-/tmp}/$server_dir"; fi
}

# wineboot's output is long and says nothing when all goes well: it is kept in a file of the run
# and shown only when wineboot fails.
boot_prefix() {
    WINEDEBUG=${caller_winedebug:-fixme-all} WINEDLLOVERRIDES="mscoree,mshtml=" \
        unlocked wineboot -i </dev/null >"$run_tmp/wineboot.out" 2>&1
}

show_boot_output() {
    if [ -s "$run_tmp/wineboot.out" ]; then
        say "the last lines wineboot wrote:"
        tail -n 15 "$run_tmp/wineboot.out" | sed 's/^/winenv: | /' >&2
    else
        say "wineboot wrote nothing"
    fi
}

# set_registry DESCRIPTION KEY VALUE-ARGS...
set_registry() {
    local description=$1
    shift
    step quietly unlocked wine reg add "$@" /f ||
        { say "could not set $description in the Wine prefix $WINEPREFIX (wine reg add failed)"; exit 2; }
}

create_prefix() {
    say "creating the Wine prefix $WINEPREFIX"
    # No prompts for the .NET and HTML engines: the project needs neither.
    if ! step boot_prefix; then
        say "wineboot -i failed (exit status $waited_status) making the Wine prefix $WINEPREFIX"
        show_boot_output
        say "trying once more, in a fresh prefix"
        stop_wineserver
        remove_prefix
        if ! step boot_prefix; then
            say "could not create the Wine prefix $WINEPREFIX (wineboot -i failed twice; exit status $waited_status)"
            show_boot_output
            exit 2
        fi
        say "the second try of wineboot -i succeeded: going on"
    fi
    rm -f "$run_tmp/wineboot.out"
    # Without a window manager, managed windows make Wine wait about 2 s at every close.
    set_registry "unmanaged windows" 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N
    # A crashing test must fail, not wait on a crash dialog.
    set_registry "no crash dialog" 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
    step quietly unlocked wineserver -w || true
    # Written last: a prefix without it was interrupted while being made.
    touch "$WINEPREFIX/$ready_mark"
}

# Starts one wineserver for the whole command, so each program starts in about a second; true
# when Wine runs in the prefix.
start_wine() {
    step quietly unlocked wineserver -p || true
    # The first Wine program starts Wine's background services, which keep the standard streams
    # they were started with open until the wineserver ends: start them here, on /dev/null, or
    # a caller reading a test's output (CTest) would wait for them forever.
    step quietly unlocked wine cmd /c exit
}

prepare_prefix() {
    mkdir -p "$(dirname "$WINEPREFIX")"
    lock_prefix
    started_wineserver=1
    if [ -e "$WINEPREFIX" ] && [ ! -f "$WINEPREFIX/$ready_mark" ]; then
        say "the Wine prefix $WINEPREFIX was not made to the end (interrupted?): making it afresh"
        stop_wineserver
        remove_prefix
    fi
    local fresh=""
    if [ ! -d "$WINEPREFIX" ]; then
        create_prefix
        fresh=1
    fi
    start_wine && return
    if [ -z "$fresh" ]; then
        say "Wine does not start in the prefix $WINEPREFIX: making it afresh"
        stop_wineserver
        remove_prefix
        create_prefix
        start_wine && return
    fi
    say "Wine does not start even in a fresh prefix $WINEPREFIX"
    exit 2
}

# Sets up what every run of a prefix does before it starts anything; true when the caller holds
# this prefix already (a run inside a run on it).
begin_run() {
    export WINEPREFIX=${TESSAVOK_WINEPREFIX:-$root/build/wineprefix}
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEARCH=win64
    # Inside a run on this prefix, which holds its lock and owns its display and wineserver.
    [ "${TESSAVOK_LOCKED_PREFIX:-}" != "$WINEPREFIX" ] || return 0
    run_mark="TESSAVOK_RUN_$$_${EPOCHREALTIME//[!0-9]/}"
    export "$run_mark=1"
    trap stop_all EXIT
    trap on_signal INT TERM
    run_tmp=$(mktemp -d -t tessavok-winenv.XXXXXX)
    return 1
}

# Runs CMD in the prepared prefix: in the background (see wait_for), with the caller's standard
# input, and with Ctrl-C reaching it as it would in the foreground (a background program ignores
# it otherwise).
run_command() {
    (
        trap - INT
        exec "$@"
    ) <&0 {lock_fd}>&- &
    cmd_pid=$!
    wait_for "$cmd_pid"
    cmd_pid=""
    return "$waited_status"
}

cmd_run() {
    [ $# -gt 0 ] || { print_usage "$0"; exit 2; }
    # A Windows program is not a command of this system: it runs under wine.
    if [ -f "$1" ] && [ "$(head -c2 "$1")" = MZ ]; then
        say "$1 is a Windows program: run it with wine (tools/winenv.sh run wine $1 ...), or use tools/testhost or tools/timelines"
        exit 2
    fi
    if begin_run; then
        "$@"
        return
    fi
    start_display
    prepare_prefix
    note_temp_folder
    run_command "$@"
}

# Program and library files and the tables of Wine (NLS), which it only reads: a copy of the
# prefix links them instead of copying 1.3 GB.
read_only_files=(-iname '*.dll' -o -iname '*.exe' -o -iname '*.nls' -o -iname '*.drv' -o -iname '*.sys'
                 -o -iname '*.vxd' -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.tlb'
                 -o -iname '*.com' -o -iname '*.ax')

# copy_prefix DEST: DEST made afresh as a copy of the prefix, which no wineserver runs on.
copy_prefix() {
    local dest=$1
    if [ -e "$dest" ]; then
        # remove_prefix's checks and the copy's own wineserver folder, for the copy.
        WINEPREFIX=$dest remove_prefix
    fi
    mkdir -p "$dest"
    # Every other file first, as a file of the copy's own; then links for the rest, which cp
    # does not put over a file that is there already. The file wineserver names the folder of
    # the prefix's own wineserver in TMPDIR: the copy's wineserver makes one of its own.
    if ! { (cd "$WINEPREFIX" && find . -type f ! \( "${read_only_files[@]}" \) ! -name wineserver \
        ! -name "$ready_mark" -print0 | tar --null -T - -cf -) | tar -C "$dest" -xf - &&
        cp -al -n "$WINEPREFIX/." "$dest/" && rm -f "$dest/wineserver" "$dest/$ready_mark"; }; then
        say "could not copy the Wine prefix $WINEPREFIX to $dest"
        exit 2
    fi
    # Written last, as for a prefix that wineboot made.
    touch "$dest/$ready_mark"
}

# The prefix made or mended, then at rest: a copy taken while the wineserver runs may hold a
# registry half written.
prefix_at_rest() {
    if begin_run; then
        say "cannot $1 the prefix $WINEPREFIX from inside a run on it, whose wineserver runs"
        exit 2
    fi
    start_display
    prepare_prefix
    stop_wineserver
}

cmd_prefix() {
    [ $# -eq 0 ] || { print_usage "$0"; exit 2; }
    prefix_at_rest prepare
}

cmd_copy() {
    [ $# -gt 0 ] || { print_usage "$0"; exit 2; }
    prefix_at_rest copy
    local dest
    for dest in "$@"; do step copy_prefix "$dest" || exit 2; done
}

cmd_serve() {
    [ $# -eq 1 ] || { print_usage "$0"; exit 2; }
    if begin_run; then
        say "the prefix $WINEPREFIX is served already, by the run this one is inside"
        exit 2
    fi
    save_registry=""
    # The command only holds the desktop: it has nothing to end by itself.
    command_grace=0.1
    start_display
    prepare_prefix
    note_temp_folder
    # Wine ends a desktop once no program has used it for a second, and the next program to
    # make a window then starts the desktop's own process (explorer) as a child of its own,
    # with its standard streams: a test of what a run leaves behind sees it, and CTest waits
    # for the streams of the test. So cmd, which uses the desktop, holds it until the standard
    # input ends, once rundll32 has made it if it went in the meantime (the desktop's process on
    # NUL then), and only then is the display named.
    # shellcheck disable=SC2016 # expanded by the command's own shell
    run_command bash -c 'wine cmd /c "rundll32.exe user32.dll,GetDesktopWindow <NUL >NUL 2>NUL& echo ready& set /p line=" |
        { read -r _ && echo "$DISPLAY" >"$1"; cat >/dev/null; }' serve "$1"
}

case "${1:-}" in
    install) shift; cmd_install "$@" ;;
    run) shift; cmd_run "$@" ;;
    prefix) shift; cmd_prefix "$@" ;;
    copy) shift; cmd_copy "$@" ;;
    serve) shift; cmd_serve "$@" ;;
    has-demo-locale) has_demo_locale ;;
    *) print_usage "$0"; exit 2 ;;
esac
