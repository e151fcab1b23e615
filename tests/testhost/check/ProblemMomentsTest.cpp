// Each problem of a run is placed where the record it concerns was seen: the checks give it
// that moment, and the timeline draws it there.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testhost/check/Expectation.h"
#include "testhost/pluginprocess/PluginProcessEnd.h"
#include "tests/testhost/check/RecordFixtures.h"

namespace {

// The three handles differ because the records are told apart, and owners matched, by comparing
// them.
const HWND kBrowser = FakeWindow(0x2010);
const HWND kFirst = FakeWindow(0x2030);
const HWND kSecond = FakeWindow(0x2040);

DialogRecord Dialog(int templateId, HWND hwnd, DWORD shown, DWORD closed) {
    return CorrectDialog(1, templateId, hwnd, kBrowser, shown, closed);
}

// The run every case starts from, with nothing wrong in it. Its ticks are spread out so that an
// expected tick points to one moment: the call runs from 1100 to 4000, the calls end at 4100 and
// the probe at 5200. Two are shared: 1500 and 3900 are both a dialog's closing and a log line's
// arrival.
RunRecord DialogTestRun() {
    RunRecord run;
    run.startTick = 1000;
    run.windows.browser = kBrowser;
    run.observed.calls = {CorrectCall(1, kBrowser, 1100, 4000)};
    run.observed.dialogs = {Dialog(kFirstDialog, kFirst, 1200, 1500),
                            Dialog(kAutoClickDialog, kSecond, 2500, 3900)};
    run.logLines = {"273", "9999", "273", "3"};
    // Runs parallel to logLines, one tick for each line, so the two lists must be kept the same
    // length and order.
    run.logLineTicks = {1490, 1500, 3890, 3900};
    run.afterCallsStartTick = 4100;
    run.probeEndTick = 5200;
    return run;
}

// The tick of the problem with that text among those found, 0 when there is none.
DWORD TickOf(const std::vector<Problem>& problems, const std::string& text) {
    // The whole text has to match, so these tests also pin the wording of the problems. With two
    // problems of the same text the first one's tick is returned.
    for (const Problem& problem : problems) {
        if (ProblemText(problem) == text) return problem.tick;
    }
    // No case expects tick 0, so a problem that was not found, or is worded otherwise, fails the
    // comparison instead of passing unnoticed.
    return 0;
}

// Each case spoils one thing in the correct run and names the problem that must follow and its
// tick. A problem tied to a record takes a tick of that record; one about the whole run takes the
// end of the calls, 4100.
TEST(ProblemMomentsTest, EachProblemWhereItsRecordWasSeen) {
    const struct {
        const char* name;
        std::function<void(RunRecord&)> change;
        std::string problem;
        DWORD tick;
    } kCases[] = {
        {"owner left enabled: as the dialog was shown",
         [](RunRecord& run) { run.observed.dialogs[1].ownerDisabledWhileOpen = false; },
         "the browser window was not disabled while dialog 103 of call 1 was open", 2500},
        {"owner not enabled again: as the dialog closed",
         [](RunRecord& run) { run.observed.dialogs[0].ownerEnabledAfterClose = false; },
         "the browser window was not enabled again after dialog 102 of call 1 closed", 1500},
        {"a click that did not close it: as it closed",
         [](RunRecord& run) { run.observed.dialogs[1].closedByFallback = true; },
         "dialog 103 of call 1 did not close when its button was clicked", 3900},
        {"a wrong log: at its last line", [](RunRecord& run) { run.logLines[3] = "4"; },
         "c:\\log.txt got 273, 9999, 273, 4; expected 273, 9999, 273, 3", 3900},
        {"a call's result: as it returned",
         [](RunRecord& run) { run.observed.calls[0].result = false; },
         "call 1 of TestDlg returned false", 4000},
        {"a call that did not return: the end of the calls",
         [](RunRecord& run) { run.observed.calls[0].returned = false; },
         "call 1 of TestDlg did not return", 4100},
        {"about the run as a whole: the end of the calls",
         [](RunRecord& run) { run.browserLedger.proxies = 1; },
         "the browser's objects did not end balanced: 0 live objects, 0 stubs, 1 proxy, 0 stray "
         "references, 0 memory blocks outstanding, 0 bad frees",
         4100},
        {"the calls never ended: the end of the probe",
         [](RunRecord& run) {
             // A zero here stands for calls that never ended, so the same unbalanced ledger that
             // was placed at 4100 in the case before moves on to the probe's end, 5200.
             run.afterCallsStartTick = 0;
             run.browserLedger.proxies = 1;
         },
         "the browser's objects did not end balanced: 0 live objects, 0 stubs, 1 proxy, 0 stray "
         "references, 0 memory blocks outstanding, 0 bad frees",
         5200},
    };
    for (const auto& c : kCases) {
        // A fresh run for each case, so that no earlier change carries over.
        RunRecord run = DialogTestRun();
        c.change(run);
        // A change may bring other problems too; only the one named by the case is looked up.
        std::vector<Problem> problems = FindProblems(run);
        EXPECT_EQ(TickOf(problems, c.problem), c.tick) << c.name;
    }
}

// A problem already noted in the run keeps the tick it was given, while the checks place their own
// beside it. The crash stays at 4700, and the call that did not return still falls at the end of
// the calls, 4100.
TEST(ProblemMomentsTest, TheCauseOfAnEndWhenItWasSeen) {
    RunRecord run = DialogTestRun();
    run.observed.calls[0].returned = false;
    run.earlyEndTick = 4700;
    std::string crash = "the plug-in crashed: access violation during call 1 TestDlg";
    run.problems = {Problem::Said(ProblemKind::Crash, crash, run.earlyEndTick)};
    std::vector<Problem> problems = FindProblems(run);
    EXPECT_EQ(TickOf(problems, crash), 4700u);
    EXPECT_EQ(TickOf(problems, "call 1 of TestDlg did not return"), 4100u);

    // Starting over drops the crash and the unreturned call, so the second half sees the hang
    // alone.
    run = DialogTestRun();
    run.processModel = ProcessModel::Out;
    run.hangTimeoutSeconds = 3;
    run.pluginEnd.kind = PluginProcessEnd::Kind::Hung;
    run.pluginEnd.tick = 4300;
    run.pluginEnd.during = "call 1 TestDlg";
    // The problem takes its tick from the end record, 4300 here, and its text from the same
    // description that is used for the process end, so the two cannot be worded differently.
    Problem hung = ProcessEndProblem(run.pluginEnd, run.hangTimeoutSeconds);
    EXPECT_EQ(hung.kind, ProblemKind::Hang);
    EXPECT_EQ(ProblemText(hung), DescribePluginProcessEnd(run.pluginEnd, run.hangTimeoutSeconds));
    run.problems = {hung};
    EXPECT_EQ(TickOf(FindProblems(run), ProblemText(hung)), 4300u);
}

}  // namespace
