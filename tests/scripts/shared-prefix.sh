#!/usr/bin/env bash
# Two tools/winenv.sh runs on one prefix: neither ends the other's Wine programs (the second
# waits, and says so); a run inside a run on the same prefix does not wait for itself.
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

begin_case "two runs on one prefix both end well"
# Run A's Wine program waits for a line on its input, so it is surely running while run B
# starts and ends (or waits); the line is fed only then.
feed="$case_dir/feed"
mkfifo "$feed"
exec {feed_fd}<>"$feed"
"${in_winenv[@]}" wine cmd /c 'echo A ready& set /p line=& echo A done' \
    <"$feed" >"$case_dir/a.out" 2>"$case_dir/a.err" &
run_a=$!
if ! wait_for_text "$case_dir/a.out" "A ready"; then
    fail "run A's program did not start" "$case_dir/a.err"
fi
"${in_winenv[@]}" wine cmd /c 'echo B done' >"$case_dir/b.out" 2>"$case_dir/b.err" &
run_b=$!
b_waits_or_ended() {
    grep -qF "waiting for another run on this prefix" "$case_dir/b.err" || ! kill -0 "$run_b"
}
wait_until b_waits_or_ended
echo go >&"$feed_fd"
wait "$run_a"
status_a=$?
wait "$run_b"
status_b=$?
exec {feed_fd}>&-
expect_status 0 "$status_a" "$case_dir/a.out" "$case_dir/a.err"
expect_text "$case_dir/a.out" "A done"
expect_status 0 "$status_b" "$case_dir/b.out" "$case_dir/b.err"
expect_text "$case_dir/b.out" "B done"
expect_text "$case_dir/b.err" "waiting for another run on this prefix"
end_case

begin_case "a run inside a run on the same prefix does not wait for itself"
"${in_winenv[@]}" bash "$winenv" run wine cmd /c 'echo inner done' >"$case_dir/out" 2>"$case_dir/err"
expect_status 0 $? "$case_dir/err"
expect_text "$case_dir/out" "inner done"
end_case

finish_file
