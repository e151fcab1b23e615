// Each problem of a run is placed on its timeline where the record it is about was seen.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testhost/check/Expectation.h"
#include "testhost/report/ProblemMoments.h"

namespace {

HWND FakeWindow(uintptr_t value) {
    return reinterpret_cast<HWND>(value);
}
// Three distinct handle values are enough: the record is filled in by hand, so no window has to
// exist.
const HWND kBrowser = FakeWindow(0x2010);
const HWND kFirst = FakeWindow(0x2030);
const HWND kSecond = FakeWindow(0x2040);

DialogRecord Dialog(int templateId, HWND hwnd, DWORD shown, DWORD closed) {
    DialogRecord dialog;
    dialog.call = 1;
    dialog.templateId = templateId;
    dialog.hwnd = hwnd;
    dialog.owner = kBrowser;
    dialog.shownTick = shown;
    dialog.closedTick = closed;
    return dialog;
}

// The ticks the cases are expected at come from here: the call runs from 1100 to 4000, dialog 102
// from 1200 to 1500, dialog 103 from 2500 to 3900, and the stretch after the calls starts at 4100.
RunRecord DialogTestRun() {
    RunRecord run;
    run.startTick = 1000;
    run.windows.browser = kBrowser;
    CallRecord call;
    call.number = 1;
    call.method = "TestDlg";
    call.startTick = 1100;
    call.endTick = 4000;
    call.returned = true;
    run.observed.calls = {call};
    run.observed.dialogs = {Dialog(kFirstDialog, kFirst, 1200, 1500),
                            Dialog(kAutoClickDialog, kSecond, 2500, 3900)};
    // The two lists run in parallel, logLineTicks[i] being when logLines[i] was seen. The last
    // line is 4 where 3 is expected, so the wrong log belongs to tick 3900.
    run.logLines = {"273", "9999", "273", "4"};
    run.logLineTicks = {1490, 1500, 3890, 3900};
    run.afterCallsStartTick = 4100;
    run.probeEndTick = 5200;
    return run;
}

TEST(ProblemTicksTest, EachProblemWhereItsRecordWasSeen) {
    RunRecord run = DialogTestRun();
    const struct {
        const char* name;
        std::string problem;
        DWORD tick;
    } kCases[] = {
        {"owner left enabled: as the dialog was shown",
         "the browser window was not disabled while dialog 103 of call 1 was open", 2500},
        {"owner not enabled again: as the dialog closed",
         "the browser window was not enabled again after dialog 102 of call 1 closed", 1500},
        {"a click that did not close it: as it closed",
         "dialog 103 of call 1 did not close when its button was clicked", 3900},
        {"a wrong log: at its last line",
         "c:\\log.txt got 273, 9999, 273, 4; expected 273, 9999, 273, 3", 3900},
        {"a call's result: as it returned", "call 1 of TestDlg returned false", 4000},
        {"about the run as a whole: the end of the calls",
         "the browser's objects did not end balanced: 2 live objects", 4100},
    };
    std::vector<std::string> problems;
    for (const auto& c : kCases) problems.push_back(c.problem);
    // ProblemTicks gets the problems as plain text next to the record, so the wording of the cases
    // matters: the dialog and call numbers in it lead to the right record.
    std::vector<DWORD> ticks = ProblemTicks(run, problems);
    // Results are matched to cases by index, so a differing count has to stop the test before the
    // loop reads past the end.
    ASSERT_EQ(ticks.size(), problems.size());
    for (size_t i = 0; i < problems.size(); ++i)
        EXPECT_EQ(ticks[i], kCases[i].tick) << kCases[i].name;
}

TEST(ProblemTicksTest, TheCauseOfAnEndWhenItWasSeen) {
    RunRecord run = DialogTestRun();
    run.observed.calls[0].returned = false;
    run.earlyEndTick = 4700;
    std::vector<DWORD> ticks =
        ProblemTicks(run, {"the plug-in crashed: access violation during call 1 of TestDlg",
                           "call 1 of TestDlg did not return"});
    // The crash goes to earlyEndTick, 4700. The call that did not return goes to the start of the
    // stretch after the calls, 4100, although its endTick still holds 4000: with returned false,
    // that tick does not count.
    EXPECT_EQ(ticks, (std::vector<DWORD>{4700, 4100}));

    // A fresh record drops the early end and the unreturned call set above. The problem's text is
    // then made by DescribePluginProcessEnd, so the test keeps no copy of its wording, and it is
    // placed at pluginEnd.tick, 4300.
    run = DialogTestRun();
    run.processModel = ProcessModel::Out;
    run.hangTimeoutSeconds = 3;
    run.pluginEnd.kind = PluginProcessEnd::Kind::Hung;
    run.pluginEnd.tick = 4300;
    run.pluginEnd.during = "call 1 TestDlg";
    std::string hung = DescribePluginProcessEnd(run.pluginEnd, run.hangTimeoutSeconds);
    ticks = ProblemTicks(run, {hung});
    EXPECT_EQ(ticks, (std::vector<DWORD>{4300}));
}

}  // namespace
