#!/usr/bin/env bash
# tools/desktops.sh: a pool of desktops that CTest hands out. A stand-in test project of six tests
# that need a desktop and one that needs none runs through the real ctest on a pool of two: each
# test that needs a desktop runs on one of the pool's (its prefix, a copy of the pool's, and that
# desktop's own display), never on a desktop that another test holds at the time, and two of them
# run side by side; the test that needs none runs on the prefix itself. A copy of the prefix links
# Wine's program files and has a registry of its own. CTest's allotment without a pool is refused.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

desktops="$root/tools/desktops.sh"
pool="$prefix.desktops"

begin_case "CTest gives each test a desktop of the pool to itself"
project="$case_dir/project"
notes="$case_dir/notes"
mkdir -p "$project" "$notes"
# Each test notes the WINEPREFIX and DISPLAY it runs with, when it began and ended, and has its
# desktop's wineserver answer (a Wine program ends only once it has).
cat >"$project/note.sh" <<'NOTE'
began=${EPOCHREALTIME/[.,]/}
wine cmd /c exit || exit 1
sleep 1
printf '%s %s %s %s\n' "$WINEPREFIX" "$DISPLAY" "$began" "${EPOCHREALTIME/[.,]/}" >"$1/$2"
NOTE
{
    for i in 1 2 3 4 5 6; do
        echo "add_test(desktop_$i bash \"$desktops\" use bash \"$project/note.sh\" \"$notes\" desktop_$i)"
        echo "set_tests_properties(desktop_$i PROPERTIES RESOURCE_GROUPS desktops:1)"
    done
    echo "add_test(no_desktop bash \"$desktops\" use bash \"$project/note.sh\" \"$notes\" no_desktop)"
} >"$project/CTestTestfile.cmake"
resources="$case_dir/desktops.json"
TESSAVOK_POOL_SIZE=2 timeout "$run_limit" bash "$desktops" run "$resources" \
    ctest --test-dir "$project" -j 4 --resource-spec-file "$resources" >"$case_dir/out" 2>&1
expect_status 0 $? "$case_dir/out"
expect_text "$resources" '"desktops": ['
for id in 1 2; do expect_text "$resources" "{\"id\": \"$id\", \"slots\": 1}"; done
read -r base_prefix base_display _ <"$notes/no_desktop" || fail "the test without a desktop did not run" "$case_dir/out"
[ "${base_prefix:-}" = "$prefix" ] || fail "the test without a desktop ran on ${base_prefix:-nothing}, not on $prefix"
declare -A display_of=()
for i in 1 2 3 4 5 6; do
    read -r test_prefix test_display _ <"$notes/desktop_$i" 2>/dev/null || { fail "desktop_$i did not run" "$case_dir/out"; continue; }
    case $test_prefix in
        "$pool/1" | "$pool/2") ;;
        *) fail "desktop_$i ran on $test_prefix, not on a desktop of the pool" ;;
    esac
    [ "$test_display" != "$base_display" ] || fail "desktop_$i ran on the display of the prefix itself"
    previous=${display_of[$test_prefix]:-$test_display}
    [ "$previous" = "$test_display" ] || fail "the desktop $test_prefix had two displays: $previous and $test_display"
    display_of[$test_prefix]=$test_display
done
[ "${display_of[$pool/1]:-1}" != "${display_of[$pool/2]:-2}" ] || fail "the two desktops share a display"
# Two tests of which one began while the other ran were side by side.
mapfile -t runs < <(cat "$notes"/desktop_*)
side_by_side=""
for a in "${runs[@]}"; do
    read -r prefix_a _ began_a ended_a <<<"$a"
    for b in "${runs[@]}"; do
        read -r prefix_b _ began_b _ <<<"$b"
        if [ "$began_b" -gt "$began_a" ] && [ "$began_b" -lt "$ended_a" ]; then
            side_by_side=1
            [ "$prefix_a" != "$prefix_b" ] || fail "two tests ran at once on the desktop $prefix_a"
        fi
    done
done
[ -n "$side_by_side" ] || fail "no two tests ran side by side" "$notes"/desktop_*
# Wine's program files are links to the prefix's; the registry is the copy's own.
for id in 1 2; do
    [ "$(stat -c %h "$pool/$id/system.reg")" = 1 ] || fail "the registry of desktop $id is not its own"
    [ "$(stat -c %i "$pool/$id/drive_c/windows/system32/kernel32.dll")" = \
        "$(stat -c %i "$prefix/drive_c/windows/system32/kernel32.dll")" ] || fail "desktop $id copied kernel32.dll"
done
end_case

begin_case "a desktop from CTest without a pool is refused"
CTEST_RESOURCE_GROUP_0_DESKTOPS=id:1,slots:1 bash "$desktops" use true >"$case_dir/out" 2>&1
expect_status 2 $? "$case_dir/out"
expect_text "$case_dir/out" "but no pool runs (tools/desktops.sh run)"
end_case

finish_file
