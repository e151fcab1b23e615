// A problem is placed where the record it concerns was seen: the JSON report and the
// timeline drawn from it put a fault of call 12's dialog 103 at call 12, not at call 1,
// whose dialog's name is a prefix of call 12's.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testhost/check/Judge.h"
#include "testhost/pictures/Timeline.h"
#include "testhost/report/JsonReader.h"
#include "testhost/report/Report.h"
#include "tests/testhost/check/RecordFixtures.h"

namespace {

const HWND kBrowser = FakeWindow(0x3010);

// Call n begins at kStart + n * kCallEvery, so call 12 begins at tick 61000. Twelve is a number
// whose text begins with that of call 1, which the test depends on.
const int kCalls = 12;
const DWORD kStart = 1000;
const DWORD kCallEvery = 5000;

DialogRecord Dialog(int call, int templateId, DWORD shown) {
    // A call has a block of 16 handle values, and the template's parity picks one in it: call 12
    // gets 0x40C0 for dialog 102 and 0x40C1 for dialog 103. No two dialogs of the run share a
    // handle, so a handle also tells the call.
    HWND hwnd = FakeWindow(0x4000 + 0x10 * static_cast<uintptr_t>(call) + templateId % 2);
    return CorrectDialog(call, templateId, hwnd, kBrowser, shown, shown + 500);
}

InjectedEvent Event(UINT message, LONG x, LONG y, DWORD tick) {
    return {message, {x, y}, tick};
}

// Twelve calls of TestDlg, each as a correct plug-in leaves it, but call 12's dialog 103
// did not close when its button was clicked.
RunRecord TwelveCalls() {
    RunRecord run;
    run.startTick = kStart;
    run.windows.browser = kBrowser;
    for (int number = 1; number <= kCalls; ++number) {
        DWORD begin = kStart + kCallEvery * static_cast<DWORD>(number);
        run.observed.calls.push_back(CorrectCall(number, kBrowser, begin, begin + 3000));
        // Within a call the first dialog is up from begin + 100 to begin + 600 and the second from
        // begin + 1600 to begin + 2100, both inside the call's 3000 ms.
        run.observed.dialogs.push_back(Dialog(number, kFirstDialog, begin + 100));
        DialogRecord second = Dialog(number, kAutoClickDialog, begin + 1600);
        if (number == kCalls) second.closedByFallback = true;
        run.observed.dialogs.push_back(second);
        InjectionRecord injection;
        injection.call = number;
        injection.dialog = second.hwnd;
        injection.owner = kBrowser;
        injection.desktopRect = {0, 0, 1280, 1024};
        injection.dialogRect = {400, 300, 880, 600};
        injection.ownerRect = {100, 50, 1100, 900};
        DWORD at = begin + 1700;
        // The press at (250, 750) must hit the owner beside the dialog. It lies halfway between
        // the left edges 100 and 400 and halfway between the bottom edges 600 and 900. The last
        // move goes to the dialog's centre, ((400 + 880) / 2, (300 + 600) / 2) = (640, 450).
        injection.events = {Event(WM_MOUSEMOVE, 250, 750, at), Event(WM_LBUTTONDOWN, 250, 750, at),
                            Event(WM_LBUTTONUP, 250, 750, at), Event(WM_MOUSEMOVE, 640, 450, at)};
        run.observed.injections.push_back(injection);
        // A call adds four log lines, and a tick is pushed with each line so that the two lists
        // stay the same length.
        for (const char* line : {"273", "9999", "273", "3"}) {
            run.logLines.push_back(line);
            run.logLineTicks.push_back(begin + 2000);
        }
    }
    run.afterCallsStartTick = kStart + kCallEvery * (kCalls + 1);
    run.afterCallsEndTick = run.afterCallsStartTick + 1000;
    run.probeEndTick = run.afterCallsEndTick;
    return run;
}

TEST(ProblemPlaceTest, AFaultOfCallTwelvesDialogIsPlacedAtCallTwelve) {
    RunRecord run = TwelveCalls();
    JudgeRecord(run, true);
    const std::vector<Problem>& problems = run.judged.problems;
    // Exactly this problem may come out, because entry 0 of the report's list is read below. A
    // slip in the made-up record would show here as a further problem.
    ASSERT_EQ(ProblemTexts(problems),
              (std::vector<std::string>{
                  "dialog 103 of call 12 did not close when its button was clicked"}));
    // The last dialog pushed is call 12's second one. It is shown at 61000 + 1600 and closes 500
    // later, at 63100, which is 62100 ms after the start.
    const DialogRecord& faulty = run.observed.dialogs.back();
    long long closedMs = static_cast<long long>(faulty.closedTick - kStart);

    std::string text = ReportJson(run);
    JsonValue report;
    std::string error;
    ASSERT_TRUE(ParseJson(text, report, error)) << error;
    const JsonValue& placed = report["timeline"]["problems"][0];
    // The fallbacks -1 and 0 differ from the values expected, so a member that is absent fails the
    // test instead of passing by its default.
    EXPECT_EQ(placed["ms"].Integer(-1), closedMs);
    EXPECT_EQ(placed["call"].Integer(0), kCalls);
    EXPECT_EQ(placed["dialog"]["call"].Integer(0), kCalls);
    EXPECT_EQ(placed["dialog"]["template"].Integer(0), kAutoClickDialog);
    EXPECT_EQ(placed["dialog"]["nth"].Integer(0), 1);
    EXPECT_EQ(placed["kind"].Text(), "click");

    Timeline timeline;
    // The timeline is built from the same JSON text, not from the record, so this also shows that
    // the place survives the way through the report.
    ASSERT_TRUE(TimelineFromReport(text, timeline, error)) << error;
    ASSERT_EQ(timeline.problems.size(), 1u);
    EXPECT_EQ(timeline.problems[0].ms, closedMs);
}

}  // namespace
