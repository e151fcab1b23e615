#!/usr/bin/env bash
# The native build of the readers of untrusted bytes (fuzz/, clang with the address and
# undefined-behaviour sanitizers), their seeds, their fuzz targets and their unit tests.
# Usage:
#   tools/fuzz.sh run BUILD-DIR [SECONDS]   every target for SECONDS (default 60), side by side;
#                                           the corpus of each grows in BUILD-DIR/fuzz/TARGET
#   tools/fuzz.sh test BUILD-DIR            the readers' unit tests, then every target for
#                                           FUZZ_TEST_SECONDS (default 5) on its seeds only
#   tools/fuzz.sh build BUILD-DIR           build BUILD-DIR/native only (make test does it while
#                                           it builds the Wine programs)
#   tools/fuzz.sh coverage BUILD-DIR        the source lines of testhost/ that each target's
#                                           corpus and seeds reach (llvm-cov, BUILD-DIR/native-cov);
#                                           make fuzz runs it after run
# Each mode builds BUILD-DIR/native first and make the seeds in BUILD-DIR/fuzz-seeds/KIND: the
# plug-in files built in BUILD-DIR/x86 and BUILD-DIR/x64 and the damaged files their tests
# left in BUILD-DIR/ARCH/damaged-files (pe), frame streams made by the encoder (frames), the
# same streams as a ring holds them (ring), every operation's bodies (bodies), record streams
# made by their encoder (records), the built plug-ins' dialog templates (template), strings
# (text) and recorded JSON reports (json),
# hand-made ones of each kind too; and fuzz/seeds/TARGET, every input a target once failed on.
# A finding is written to BUILD-DIR/fuzz/findings/TARGET-*; exit status 1 when there is one.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=usage.sh
source "$root/tools/usage.sh"
mode=${1:-}
build=${2:-}
case $mode in
    run | test | build | coverage) ;;
    *) print_usage "$0"; exit 2 ;;
esac
if [ -z "$build" ]; then print_usage "$0"; exit 2; fi
mkdir -p "$build"
build=$(cd "$build" && pwd)
native=$build/native
seeds=$build/fuzz-seeds
findings=$build/fuzz/findings

# build_native DIR [CMAKE-OPTION...]
build_native() {
    local dir=$1
    shift
    cmake -S "$root/fuzz" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null || return 1
    cmake --build "$dir" -j "${JOBS:-6}" | grep -v '^\[' || true
    [ "${PIPESTATUS[0]}" = 0 ]
}

make_seeds() {
    rm -rf "$seeds"
    mkdir -p "$seeds"/{pe,frames,ring,bodies,template,text,json,records}
    local plugins=()
    local arch file
    for arch in x86 x64; do
        [ -d "$build/$arch" ] || continue
        while IFS= read -r -d '' file; do plugins+=("$file"); done \
            < <(find "$build/$arch" -name 'np*.dll' -not -path '*/wineprefix*' -print0)
        [ -d "$build/$arch/damaged-files" ] &&
            while IFS= read -r -d '' file; do plugins+=("$file"); done \
                < <(find "$build/$arch/damaged-files" -type f -print0)
    done
    [ ${#plugins[@]} -gt 0 ] || echo "fuzz: no plug-in built in $build/x86 or $build/x64 (make build makes them)" >&2
    # Named by their contents, so that the same file built in two places is one seed.
    for file in ${plugins[@]+"${plugins[@]}"}; do
        cp "$file" "$seeds/pe/$(sha1sum "$file" | cut -c1-16)"
    done
    cp "$root"/tests/testhost/pictures/fixture/*.json "$seeds/json/" 2>/dev/null
    "$native/make_seeds" "$seeds" ${plugins[@]+"${plugins[@]}"} || return 1
    echo "fuzz: $(find "$seeds/pe" -type f | wc -l) PE files among the seeds"
}

# targets: NAME KINDS (comma-separated) per line, as fuzz/CMakeLists.txt's table says.
targets() { cat "$native/fuzz-targets.txt"; }

# seed_dirs NAME KINDS: sets dirs to the target's seed folders.
seed_dirs() {
    local kind
    dirs=()
    for kind in ${2//,/ }; do dirs+=("$seeds/$kind"); done
    if [ -d "$root/fuzz/seeds/$1" ]; then dirs+=("$root/fuzz/seeds/$1"); fi
}

# Runs one target: corpus folder first (grows), then its seed folders (read only).
run_target() {
    local name=$1 kinds=$2 seconds=$3 corpus=$4 log=$5
    mkdir -p "$corpus" "$findings"
    seed_dirs "$name" "$kinds"
    dirs=("$corpus" "${dirs[@]}")
    # exec: the background job is the fuzzer itself, so that its pid is the one to end.
    exec "$native/$name" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$findings/$name-" "${dirs[@]}" >"$log" 2>&1
}

# One line per target: executions, coverage, corpus, findings.
summarise() {
    local name=$1 log=$2 status=$3
    local execs cov total ft corp
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    total=$(sed -n 's/.*(\([0-9]*\) inline 8-bit counters).*/\1/p' "$log" | head -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    corp=$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" | tail -1 | cut -d' ' -f2)
    local found="nothing found"
    if [ "$status" != 0 ]; then
        found="FOUND: $(grep -m1 -E '^(==[0-9]+==ERROR|broken promise|SUMMARY)' "$log") ($log)"
    fi
    printf '%-18s %10s execs  cov %5s of %5s edges  ft %6s  corpus %-12s %s\n' \
        "$name" "${execs:-?}" "${cov:-?}" "${total:-?}" "${ft:-?}" "${corp:-?}" "$found"
}

# The targets running; ended with this script, however it ends.
pids=()
trap 'kill ${pids[@]+"${pids[@]}"} 2>/dev/null' EXIT
trap 'exit 130' INT TERM

# Every target side by side, each for the seconds given, its corpus in CORPUS-ROOT/NAME and
# its output in LOG-ROOT/NAME.log; the status is 1 for any finding.
run_all() {
    local seconds=$1 corpus_root=$2 log_root=$3
    mkdir -p "$log_root"
    local names=() name kinds status=0 i
    while read -r name kinds; do
        run_target "$name" "$kinds" "$seconds" "$corpus_root/$name" "$log_root/$name.log" &
        pids+=($!)
        names+=("$name")
    done < <(targets)
    for i in "${!names[@]}"; do
        wait "${pids[$i]}"
        local one=$?
        summarise "${names[$i]}" "$log_root/${names[$i]}.log" "$one"
        [ "$one" = 0 ] || status=1
    done
    return $status
}

# Replays each target's corpus and seeds in the coverage build; one line per target, the
# whole table in BUILD-DIR/fuzz/coverage-TARGET.txt.
coverage() {
    local cov=$build/native-cov name kinds out
    echo "== building the readers for a coverage report ($cov)"
    build_native "$cov" -DFUZZ_COVERAGE=ON || return 1
    echo "== the lines of testhost/ that each target's corpus and seeds reach"
    while read -r name kinds; do
        out=$build/fuzz/coverage-$name
        seed_dirs "$name" "$kinds"
        mkdir -p "$build/fuzz/$name"
        LLVM_PROFILE_FILE=$out.profraw "$cov/$name" -runs=0 "$build/fuzz/$name" "${dirs[@]}" \
            >"$out.log" 2>&1 || { echo "$name: the replay failed ($out.log)"; continue; }
        llvm-profdata merge -o "$out.profdata" "$out.profraw" &&
            llvm-cov report "$cov/$name" -instr-profile="$out.profdata" "$root/testhost" >"$out.txt"
        rm -f "$out.profraw" "$out.profdata"
        # TOTAL regions missed cover functions missed executed lines missed cover ...
        awk -v name="$name" '$1 == "TOTAL" {
            printf "%-18s lines %6s (%s of %s missed)  branches %6s  functions %6s  (%s)\n",
                name, $10, $9, $8, $13, $7, FILENAME }' "$out.txt"
    done < <(targets)
}

if [ "$mode" = coverage ]; then
    coverage
    exit
fi
echo "== building the readers natively under the sanitizers ($native)"
build_native "$native" || exit 1
[ "$mode" != build ] || exit 0
make_seeds || exit 1
case $mode in
    run)
        seconds=${3:-60}
        echo "== every fuzz target for $seconds s, side by side (corpus in $build/fuzz/TARGET); load $(cut -d' ' -f1-3 /proc/loadavg)"
        run_all "$seconds" "$build/fuzz" "$build/fuzz"
        ;;
    test)
        echo "== the readers' unit tests, natively under the sanitizers"
        "$native/reader_tests" --gtest_brief=1 || exit 1
        seconds=${FUZZ_TEST_SECONDS:-5}
        echo "== every fuzz target for $seconds s on its seeds, under the sanitizers"
        scratch=$(mktemp -d)
        trap 'kill ${pids[@]+"${pids[@]}"} 2>/dev/null; rm -rf "$scratch"' EXIT
        run_all "$seconds" "$scratch" "$build/fuzz/test-logs"
        ;;
esac
