#!/usr/bin/env bash
# The one place that knows how to get the packages, start Xvfb and run Wine for this project.
# Used by the Makefile (tests, demo, benchmark) and by CI.
#
#   tools/winenv.sh install        install the cross compilers, Wine and Xvfb when missing
#   tools/winenv.sh install demo   the same, plus the Chinese (Simplified) locale and a CJK font,
#                                  so the demo's dialogs show their button texts as designed
#   tools/winenv.sh has-demo-locale  exit 0 when that locale and font are there
#   tools/winenv.sh run CMD ARGS   start Xvfb and the project's Wine prefix, run CMD, stop both;
#                                  exits with CMD's status (130 when interrupted)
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

packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32 wine64 xvfb x11-utils cmake ninja-build
          googletest shellcheck clang-format)
commands=(i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix i686-w64-mingw32-windres wine Xvfb
          xdpyinfo cmake ninja shellcheck clang-format)

missing_tools() {
    local missing=()
    for c in "${commands[@]}"; do command -v "$c" >/dev/null 2>&1 || missing+=("$c"); done
    [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
    [ -x /usr/lib/wine/wine64 ] || missing+=(wine64)
    [ -x /usr/lib/wine/wine ] || missing+=(wine32)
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

xvfb_pid=""
started_wineserver=""
lock_fd=""
ready_mark=.tessavok-ready

stop_all() {
    if [ -n "$started_wineserver" ]; then
        wineserver -k >/dev/null 2>&1 || true
        wineserver -w >/dev/null 2>&1 || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}

# Runs a program without the prefix's lock: a wineserver, Wine's services or an Xvfb may outlive
# this script (when it is killed), and must not keep the prefix locked for ever.
unlocked() {
    if [ -n "$lock_fd" ]; then "$@" {lock_fd}>&-; else "$@"; fi
}

start_xvfb() {
    local screen=${TESSAVOK_SCREEN:-1280x1024x24}
    local fifo display
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # -displayfd lets Xvfb pick a free display itself, so parallel runs never collide. Started
    # directly, not through a shell function, so that $! is the server's own pid and stop_all
    # ends the server, not a subshell that leaves it running. The prefix is not locked yet.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    if ! read -r -t 20 display <"$fifo"; then
        rm -f "$fifo"
        say "Xvfb did not start"
        exit 2
    fi
    rm -f "$fifo"
    export DISPLAY=":$display"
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
        flock "$lock_fd"
    fi
    export TESSAVOK_LOCKED_PREFIX=$WINEPREFIX
}

wine_starts() {
    unlocked wine cmd /c exit </dev/null >/dev/null 2>&1
}

remove_prefix() {
    # Only what Wine made: never a folder that TESSAVOK_WINEPREFIX names by mistake.
    if [ -n "$(ls -A "$WINEPREFIX")" ] && [ ! -e "$WINEPREFIX/system.reg" ] &&
        [ ! -d "$WINEPREFIX/dosdevices" ] && [ ! -d "$WINEPREFIX/drive_c" ]; then
        say "$WINEPREFIX is not a Wine prefix; not removing it (choose another TESSAVOK_WINEPREFIX)"
        exit 2
    fi
    rm -rf "$WINEPREFIX"
}

create_prefix() {
    say "creating the Wine prefix $WINEPREFIX"
    # No prompts for the .NET and HTML engines: the project needs neither.
    if ! WINEDLLOVERRIDES="mscoree,mshtml=" unlocked wineboot -i >/dev/null 2>&1; then
        say "could not create the Wine prefix $WINEPREFIX (wineboot -i failed)"
        exit 2
    fi
    # Without a window manager, managed windows make Wine wait about 2 s at every close.
    unlocked wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    # A crashing test must fail, not wait on a crash dialog.
    unlocked wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
    # Written last: a prefix without it was interrupted while being made.
    touch "$WINEPREFIX/$ready_mark"
}

start_wine() {
    # Keep one wineserver running for the whole command, so each program starts in about a second.
    unlocked wineserver -p >/dev/null 2>&1 || true
    # The first Wine program starts Wine's background services, which keep the standard streams
    # they were started with open until the wineserver ends: start them here, on /dev/null, or
    # a caller reading a test's output (CTest) would wait for them forever.
    wine_starts
}

prepare_prefix() {
    mkdir -p "$(dirname "$WINEPREFIX")"
    lock_prefix
    started_wineserver=1
    if [ -e "$WINEPREFIX" ] && [ ! -f "$WINEPREFIX/$ready_mark" ]; then
        say "the Wine prefix $WINEPREFIX was not made to the end (interrupted?): making it afresh"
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
        wineserver -k >/dev/null 2>&1 || true
        wineserver -w >/dev/null 2>&1 || true
        remove_prefix
        create_prefix
        start_wine && return
    fi
    say "Wine does not start even in a fresh prefix $WINEPREFIX"
    exit 2
}

cmd_run() {
    [ $# -gt 0 ] || { echo "usage: tools/winenv.sh run CMD [ARGS...]" >&2; exit 2; }
    export WINEPREFIX=${TESSAVOK_WINEPREFIX:-$root/build/wineprefix}
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEARCH=win64
    if [ "${TESSAVOK_LOCKED_PREFIX:-}" = "$WINEPREFIX" ]; then
        # Inside a run on this prefix, which holds its lock and owns its display and wineserver.
        "$@"
        return
    fi
    trap stop_all EXIT
    trap 'exit 130' INT TERM
    start_display
    prepare_prefix
    set +e
    unlocked "$@"
    local status=$?
    set -e
    return $status
}

case "${1:-}" in
    install) shift; cmd_install "$@" ;;
    run) shift; cmd_run "$@" ;;
    has-demo-locale) has_demo_locale ;;
    *) echo "usage: tools/winenv.sh install [demo] | has-demo-locale | run CMD [ARGS...]" >&2; exit 2 ;;
esac
