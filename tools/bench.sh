#!/usr/bin/env bash
# The benchmark of each architecture's plug-in, run by its own testhost (inside
# tools/winenv.sh run, which provides the display and the Wine prefix).
# Usage: tools/bench.sh BUILD-DIR ARCH...
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=usage.sh
source "$(dirname "$0")/usage.sh"
[ $# -ge 2 ] || { print_usage "$0"; exit 2; }
build=$1; shift
status=0
for arch in "$@"; do
    host="$build/$arch/testhost.exe"
    dll="$build/$arch/npTessavok.dll"
    echo "== benchmark for $arch"
    if [ ! -f "$host" ] || [ ! -f "$dll" ]; then
        echo "bench: $host or $dll is missing; build it first (make build)" >&2
        status=1
        continue
    fi
    # The build writes the limit of its architecture beside the DLL.
    limit=$(cat "$build/$arch/npTessavok.size-limit" 2>/dev/null || echo unknown)
    size=$(stat -c %s "$dll")
    verdict=ok
    if [ "$limit" = unknown ] || [ "$size" -gt "$limit" ]; then verdict="OVER THE LIMIT"; status=1; fi
    echo "DLL size: $size bytes (limit $limit bytes): $verdict"
    # testhost wants a Windows path: Wine's own mapping of this one.
    wine "$host" --bench "$(winepath -w "$(realpath "$dll")" | tr -d '\r')" || status=1
done
exit $status
