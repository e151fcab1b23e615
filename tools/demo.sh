#!/usr/bin/env bash
# The dialog test end to end: testhost loads the x86 plug-in in a real Win32 process, calls
# TestDlg, answers both dialogs with real clicks (or leaves them to you), prints the report
# and leaves pictures of the dialogs and of the injected click. Runs inside
# tools/winenv.sh run (make demo does both), so the display and the Wine prefix are up.
#
#   tools/demo.sh BUILD-DIR
#
# Settings (environment):
#   DEMO_ANSWER   ok,ok (default), ok,cancel, cancel,ok, cancel,cancel, or manual to answer
#                 the dialogs yourself; manual needs a display you can see:
#                 TESSAVOK_USE_DISPLAY=1 DEMO_ANSWER=manual make demo
# Exit status: testhost's (0 as expected, 1 the plug-in misbehaved, 2 not runnable).
set -uo pipefail

build=${1:?usage: tools/demo.sh BUILD-DIR}
answer=${DEMO_ANSWER:-ok,ok}
testhost="$build/x86/testhost.exe"
plugin="$build/x86/npTessavok.dll"
shots="$build/demo"

say() { echo "demo: $*" >&2; }

for file in "$testhost" "$plugin"; do
    if [ ! -f "$file" ]; then
        say "$file is missing; build first (make demo does)"
        exit 2
    fi
done

if [ "$answer" = manual ] && [ "${TESSAVOK_USE_DISPLAY:-0}" != 1 ]; then
    say "DEMO_ANSWER=manual leaves the dialogs to you, but they would open on an invisible"
    say "virtual display. Run it on your own display instead:"
    say "  TESSAVOK_USE_DISPLAY=1 DEMO_ANSWER=manual make demo"
    exit 2
fi

# The dialogs were designed for a Chinese (Simplified) system; under that locale, with a CJK
# font, Wine shows their button texts as intended instead of "??".
locale_env=()
if bash "$(dirname "$0")/winenv.sh" has-demo-locale; then
    locale_env=(LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8)
    say "showing the dialogs under the zh_CN locale"
else
    say "the button texts will show as ?? (for the intended Chinese texts: tools/winenv.sh install demo)"
fi

mkdir -p "$shots"
rm -f "$shots"/*.png "$shots/report.json"
say "display ${DISPLAY:-none}, Wine prefix ${WINEPREFIX:-default}; c:\\log.txt is ${WINEPREFIX:-~/.wine}/drive_c/log.txt"
if [ "$answer" = manual ]; then
    say "press the buttons of both dialogs yourself; dialog 103 clicks its owner by itself first"
else
    say "answering the dialogs with $answer"
fi
say "running $testhost --call TestDlg --answer $answer --shots $shots $plugin"
echo >&2

env "${locale_env[@]}" wine "$testhost" --call TestDlg --answer "$answer" --shots "$shots" \
    --json "$shots/report.json" "$plugin"
status=$?

echo >&2
case $status in
    0) say "the run went as expected" ;;
    1) say "the plug-in misbehaved (see problems: in the report)" ;;
    *) say "testhost could not run the plug-in (exit status $status)" ;;
esac
pictures=()
for name in dialog102 dialog103 injection; do
    [ -f "$shots/$name.png" ] && pictures+=("$shots/$name.png")
done
if [ ${#pictures[@]} -gt 0 ]; then
    say "pictures: ${pictures[*]}"
    say "  dialog102.png / dialog103.png: each dialog as it was shown; injection.png: the screen"
    say "  at the injected click, owner (blue) and dialog (orange) outlined, the click point (red)"
    say "  and the dialog's centre (green) marked"
fi
[ -f "$shots/report.json" ] && say "the same report as JSON: $shots/report.json"
exit $status
