#!/usr/bin/env bash
# Runs a Windows program of the build (testhost, timelines) as a person types it: the right
# architecture's build of it, under the project's Wine runner (tools/winenv.sh run: Xvfb, the
# project's Wine prefix) and with the locale that the dialogs need. tools/testhost and
# tools/timelines are this script under the program's name.
#
#   tools/built-program.sh PROGRAM [--arch x86|x64] [PROGRAM'S ARGUMENTS...]
#
# The architecture: --arch ARCH (anywhere among the arguments; not passed on), else
# TESSAVOK_ARCH, else the machine in the PE header of the first argument that is a file
# with one (a DLL), or of the np*.dll files in the first argument that is a folder holding
# some (x86 when they are of both), else x86 (timelines: x64 when only x64 is built).
# The program is BUILD/ARCH/PROGRAM.exe, BUILD being TESSAVOK_BUILD (default: build beside
# tools/). Every other argument, standard input and output and the exit status pass
# through; Ctrl-C ends the run as it ends testhost (status 130, nothing left running).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=${1:?usage: tools/built-program.sh PROGRAM [--arch x86|x64] [ARGS...]}
shift
build=${TESSAVOK_BUILD:-$here/../build}

say() { echo "$program: $*" >&2; }

# The machine of a PE file: x86, x64, or nothing for a file that is not one.
pe_arch() {
    local offset signature machine
    offset=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
    [ "$(head -c2 "$1" 2>/dev/null)" = MZ ] && [ -n "$offset" ] || return 0
    signature=$(od -An -c -j"$offset" -N4 "$1" 2>/dev/null | tr -d ' ')
    [ "$signature" = 'PE\0\0' ] || return 0
    machine=$(od -An -tx2 -j$((offset + 4)) -N2 "$1" | tr -d ' ')
    case $machine in
        014c) echo x86 ;;
        8664) echo x64 ;;
    esac
}

# The architecture of a folder's np*.dll files: x86 when any is, else x64 when any is.
folder_arch() {
    local file found=""
    for file in "$1"/[nN][pP]*.[dD][lL][lL]; do
        [ -f "$file" ] || continue
        case $(pe_arch "$file") in
            x86) echo x86; return ;;
            x64) found=x64 ;;
        esac
    done
    echo "$found"
}

arch=${TESSAVOK_ARCH:-}
args=()
while [ $# -gt 0 ]; do
    case $1 in
        --arch) [ $# -ge 2 ] || { say "--arch needs x86 or x64"; exit 2; }; arch=$2; shift 2 ;;
        --arch=*) arch=${1#--arch=}; shift ;;
        *) args+=("$1"); shift ;;
    esac
done
if [ -z "$arch" ]; then
    for arg in "${args[@]}"; do
        if [ -f "$arg" ]; then arch=$(pe_arch "$arg"); elif [ -d "$arg" ]; then arch=$(folder_arch "$arg"); fi
        [ -z "$arch" ] || break
    done
fi
if [ -z "$arch" ]; then
    arch=x86
    [ "$program" != timelines ] || [ -f "$build/x86/$program.exe" ] || [ ! -f "$build/x64/$program.exe" ] || arch=x64
fi
case $arch in
    x86 | x64) ;;
    *) say "unknown architecture '$arch': use x86 or x64 (--arch, or TESSAVOK_ARCH)"; exit 2 ;;
esac
exe="$build/$arch/$program.exe"
if [ ! -f "$exe" ]; then
    say "$exe is not built: make build (both architectures), or cmake --preset $arch && cmake --build build/$arch --target $program"
    exit 2
fi

# shellcheck source-path=SCRIPTDIR source=dialog-locale.sh
source "$here/dialog-locale.sh"
[ ${#dialog_locale_env[@]} -gt 0 ] || say "$dialog_locale_note"
exec bash "$here/winenv.sh" run env "${dialog_locale_env[@]}" wine "$exe" "${args[@]}"
