#!/usr/bin/env bash
# tools/winenv.sh and a damaged prefix: one whose first creation was interrupted, or in which
# Wine does not start, is made afresh and the run goes on; a folder that is not a Wine prefix
# is left alone.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

ready_mark="$prefix/.tessavok-ready"
kernel32s=("$prefix/drive_c/windows/system32/kernel32.dll" "$prefix/drive_c/windows/syswow64/kernel32.dll")

# Each damage leaves a prefix on which today's Wine fails with status 53 (kernel32 not loadable).
damage_interrupted_creation() { rm -f "$ready_mark" "${kernel32s[@]}"; }
damage_system_folder() { rm -f "${kernel32s[@]}"; }

# name | damage | what winenv says
while IFS='|' read -r name damage says; do
    begin_case "damaged prefix: $name"
    if ! "${in_winenv[@]}" true >"$case_dir/make.out" 2>"$case_dir/make.err"; then
        fail "the shared prefix could not be made" "$case_dir/make.err"
    else
        "$damage"
        "${in_winenv[@]}" wine cmd /c echo the prefix works >"$case_dir/out" 2>"$case_dir/err"
        expect_status 0 $? "$case_dir/err"
        expect_text "$case_dir/err" "$says"
        expect_text "$case_dir/out" "the prefix works"
        [ -f "$ready_mark" ] || fail "the remade prefix has no completion mark"
        for dll in "${kernel32s[@]}"; do
            [ -f "$dll" ] || fail "the remade prefix has no $dll"
        done
    fi
    end_case
done <<'CASES'
creation interrupted (no completion mark)|damage_interrupted_creation|was not made to the end
Wine does not start (system folder damaged)|damage_system_folder|Wine does not start in the prefix
CASES

begin_case "a folder that is not a Wine prefix is not removed"
not_a_prefix="$case_dir/notes"
mkdir "$not_a_prefix"
echo keep >"$not_a_prefix/keep.txt"
TESSAVOK_WINEPREFIX=$not_a_prefix "${in_winenv[@]}" true >"$case_dir/out" 2>"$case_dir/err"
expect_status 2 $? "$case_dir/err"
expect_text "$case_dir/err" "is not a Wine prefix; not removing it"
[ -f "$not_a_prefix/keep.txt" ] || fail "keep.txt is gone"
end_case

finish_file
