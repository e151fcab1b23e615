#!/usr/bin/env bash
# The one place that knows how to get the packages, start Xvfb and run Wine for this project.
# Used by the Makefile (tests, demo, benchmark) and by CI.
#
#   tools/winenv.sh install        install the cross compilers, Wine and Xvfb when missing
#   tools/winenv.sh install demo   the same, plus the Chinese (Simplified) locale and a CJK font,
#                                  so the demo's dialogs show their button texts as designed
#   tools/winenv.sh has-demo-locale  exit 0 when that locale and font are there
#   tools/winenv.sh run CMD ARGS   start Xvfb and the project's Wine prefix, run CMD, stop both;
#                                  exits with CMD's status
#
# Settings (environment):
#   TESSAVOK_WINEPREFIX  the project's own Wine prefix (default: build/wineprefix); c:\log.txt
#                        is TESSAVOK_WINEPREFIX/drive_c/log.txt
#   TESSAVOK_SCREEN      Xvfb screen geometry (default: 1280x1024x24)
#   TESSAVOK_USE_DISPLAY set to 1 to use the DISPLAY you have (a real desktop) instead of Xvfb
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)

packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32 wine64 xvfb cmake ninja-build googletest)
commands=(i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix i686-w64-mingw32-windres wine Xvfb cmake ninja)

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

xvfb_pid=""
started_wineserver=""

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

start_xvfb() {
    local screen=${TESSAVOK_SCREEN:-1280x1024x24}
    local fifo display
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # -displayfd lets Xvfb pick a free display itself, so parallel runs never collide.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    if ! read -r -t 20 display <"$fifo"; then
        rm -f "$fifo"
        echo "winenv: Xvfb did not start" >&2
        exit 2
    fi
    rm -f "$fifo"
    export DISPLAY=":$display"
}

prepare_prefix() {
    export WINEPREFIX=${TESSAVOK_WINEPREFIX:-$root/build/wineprefix}
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEARCH=win64
    mkdir -p "$(dirname "$WINEPREFIX")"
    started_wineserver=1
    if [ ! -f "$WINEPREFIX/.tessavok-ready" ]; then
        echo "winenv: creating the Wine prefix $WINEPREFIX" >&2
        # No prompts for the .NET and HTML engines: the project needs neither.
        WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
        # Without a window manager, managed windows make Wine wait about 2 s at every close.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
        # A crashing test must fail, not wait on a crash dialog.
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.tessavok-ready"
    fi
    # Keep one wineserver running for the whole command, so each program starts in about a second.
    wineserver -p >/dev/null 2>&1 || true
    # The first Wine program starts Wine's background services, which keep the standard streams
    # they were started with open until the wineserver ends: start them here, on /dev/null, or
    # a caller reading a test's output (CTest) would wait for them forever.
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

cmd_run() {
    [ $# -gt 0 ] || { echo "usage: tools/winenv.sh run CMD [ARGS...]" >&2; exit 2; }
    trap stop_all EXIT
    trap 'exit 130' INT TERM
    if [ "${TESSAVOK_USE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then
        echo "winenv: using the display $DISPLAY" >&2
    else
        start_xvfb
    fi
    prepare_prefix
    set +e
    "$@"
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
