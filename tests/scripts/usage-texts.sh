#!/usr/bin/env bash
# A script called wrongly prints its whole usage text (tools/usage.sh: the "Usage:" block of
# its header) to standard error, nothing to standard output, and exits with status 2. Each
# case names the lines of the usage that must be shown: every mode the script has.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

# name|script and arguments|texts the usage shows, separated by ";"
cases=(
    "fuzz.sh without arguments|tools/fuzz.sh|tools/fuzz.sh run BUILD-DIR;tools/fuzz.sh test BUILD-DIR;tools/fuzz.sh coverage BUILD-DIR"
    "fuzz.sh without a build folder|tools/fuzz.sh coverage|tools/fuzz.sh run BUILD-DIR;tools/fuzz.sh coverage BUILD-DIR"
    "fuzz.sh with an unknown mode|tools/fuzz.sh cover SCRATCH|tools/fuzz.sh run BUILD-DIR;tools/fuzz.sh coverage BUILD-DIR"
    "winenv.sh without a command|tools/winenv.sh|tools/winenv.sh install ;tools/winenv.sh install demo;tools/winenv.sh has-demo-locale;tools/winenv.sh run CMD"
    "winenv.sh run without a command|tools/winenv.sh run|tools/winenv.sh install ;tools/winenv.sh run CMD"
    "demo.sh without a build folder|tools/demo.sh|tools/demo.sh BUILD-DIR"
    "bench.sh without an architecture|tools/bench.sh SCRATCH|tools/bench.sh BUILD-DIR ARCH..."
)

for row in "${cases[@]}"; do
    IFS='|' read -r name command texts <<<"$row"
    begin_case "$name"
    read -ra words <<<"${command//SCRATCH/$case_dir}"
    (cd "$root" && bash "${words[@]}") >"$case_dir/stdout" 2>"$case_dir/usage"
    expect_status 2 $? "$case_dir/usage"
    [ ! -s "$case_dir/stdout" ] || fail "the usage went to standard output" "$case_dir/stdout"
    IFS=';' read -ra lines <<<"$texts"
    for line in "${lines[@]}"; do expect_text "$case_dir/usage" "$line"; done
    end_case
done
finish_file
