#!/usr/bin/env bash
# The README's "first hour" runs as written, so that it cannot go stale: each command block
# marked "<!-- first-hour: run -->" is run, command by command (the lines starting with "$ ")
# in one bash, from a folder that holds the project's files and the build as build/; every
# other line of the block but "..." is a line that command must print (standard output and
# error together), "$ echo $?" included. A block marked "<!-- first-hour: not run (why) -->"
# is not run (the demo and the make targets build, or take minutes; the demo's endings have
# tests of their own in demo-outcomes.sh); an unmarked command block in the section is an
# error, as is a section with no block to run.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

readme=${FIRST_HOUR_README:-$root/README.md}
section_title="## Your first hour"

# The project's files beside the build, as a fresh clone that has been built looks.
work="$scratch/clone"
mkdir "$work"
for entry in "$root"/*; do
    [ "$(basename "$entry")" = build ] || ln -s "$entry" "$work/"
done
ln -s "$build" "$work/build"
export TESSAVOK_BUILD="$build"

# Splits the section into blocks: BLOCK-DIR/N.run (the block's lines) for those to run, and
# counts those not run; says what is wrong with the marks.
split_blocks() {
    awk -v title="$section_title" -v out="$1" '
        $0 == title { inside = 1; found = 1; next }
        inside && /^## / { inside = 0 }
        !inside { next }
        /^<!-- first-hour: run -->$/ { mark = "run"; next }
        /^<!-- first-hour: not run \(.+\) -->$/ { mark = "skip"; next }
        /^```/ && !open {
            if (mark == "") { print "an unmarked command block at line " NR; bad = 1 }
            open = 1; n++; kind = mark; mark = ""
            if (kind == "skip") skipped++
            next
        }
        /^```/ && open { open = 0; next }
        open && kind == "run" { print > (out "/" n ".run") }
        END {
            if (!found) print "no section \"" title "\""
            print "blocks " n + 0 " skipped " skipped + 0 > (out "/count")
            exit bad
        }
    ' "$readme"
}

# Runs one block; fails the case for each command that did not print a line it shows.
run_block() {
    local block=$1 script="$case_dir/script.sh" number=0 line
    local expected="$case_dir/expected"
    : >"$expected"
    {
        echo 'exec 2>&1'
        while IFS= read -r line; do
            if [[ $line == '$ '* ]]; then
                number=$((number + 1))
                # The marker keeps the command's status for a following "echo $?".
                echo "__status=\$?; echo '@@ command $number'; (exit \$__status)"
                echo "${line#\$ }"
            elif [ "$line" != ... ]; then
                printf '%s\t%s\n' "$number" "$line" >>"$expected"
            fi
        done <"$block"
    } >"$script"
    (cd "$work" && timeout "$run_limit" bash "$script") >"$case_dir/out" 2>&1
    local command_number text
    while IFS=$'\t' read -r command_number text; do
        # What that command printed, between its marker and the next.
        awk -v n="$command_number" '
            $0 == "@@ command " n { on = 1; next }
            /^@@ command / { on = 0 }
            on { sub(/\r$/, ""); print }
        ' "$case_dir/out" >"$case_dir/printed"
        if ! grep -qxF -- "$text" "$case_dir/printed"; then
            fail "command $command_number ($(sed -n "s/^\$ //p" "$block" | sed -n "${command_number}p")) did not print: $text" \
                "$case_dir/printed"
        fi
    done <"$expected"
}

begin_case "first hour: the README's blocks are marked"
blocks="$scratch/blocks"
mkdir "$blocks"
split_blocks "$blocks" >"$scratch/marks" || fail "the blocks' marks" "$scratch/marks"
[ ! -s "$scratch/marks" ] || fail "the blocks' marks" "$scratch/marks"
ls "$blocks"/*.run >/dev/null 2>&1 || fail "no block to run in \"$section_title\"" "$blocks/count"
end_case

for block in "$blocks"/*.run; do
    [ -f "$block" ] || continue
    begin_case "first hour: block $(basename "$block" .run): $(sed -n 's/^\$ //p;T;q' "$block")"
    run_block "$block"
    end_case
done

finish_file
