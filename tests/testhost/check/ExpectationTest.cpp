// The host's judgement of a run: a record of a correct TestDlg call yields no problem, and
// each way a plug-in can go wrong yields the problem that says so.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testhost/check/Expectation.h"
#include "testhost/record/TraceLimit.h"
#include "testhost/watch/Names.h"
#include "tests/testhost/check/RecordFixtures.h"

namespace {

using Lines = std::vector<std::string>;

// Stand-ins for the host's windows and the two dialogs; only compared, never used.
const HWND kBrowser = FakeWindow(0x1010);
const HWND kPlugin = FakeWindow(0x1020);
const HWND kFirst = FakeWindow(0x1030);
const HWND kSecond = FakeWindow(0x1040);

InjectedEvent Event(UINT message, LONG x, LONG y) {
    return {message, {x, y}, 0};
}

DialogRecord Dialog(int templateId, HWND hwnd, DWORD shown) {
    return CorrectDialog(1, templateId, hwnd, kBrowser, shown, shown + 500);
}

// One TestDlg call answered OK, OK, as a correct plug-in leaves it: the worked example's
// rectangles, the click at (250, 750) and the way back to (640, 450).
RunRecord CorrectRun() {
    RunRecord run;
    run.windows.browser = kBrowser;
    run.windows.plugin = kPlugin;
    run.observed.calls.push_back(CorrectCall(1, kBrowser, 1000, 4000));
    run.observed.dialogs = {Dialog(kFirstDialog, kFirst, 1100),
                            Dialog(kAutoClickDialog, kSecond, 2700)};
    InjectionRecord injection;
    injection.call = 1;
    injection.dialog = kSecond;
    injection.owner = kBrowser;
    injection.desktopRect = {0, 0, 1280, 1024};
    injection.dialogRect = {400, 300, 880, 600};
    injection.ownerRect = {100, 50, 1100, 900};
    injection.events = {Event(WM_MOUSEMOVE, 250, 750), Event(WM_LBUTTONDOWN, 250, 750),
                        Event(WM_LBUTTONUP, 250, 750), Event(WM_MOUSEMOVE, 640, 450)};
    run.observed.injections.push_back(injection);
    run.logLines = {"273", "9999", "273", "3"};
    run.tracedCalls = {"NP_Initialize", "NPP_New", "NPP_SetWindow", "NPP_GetValue(15)",
                       "NPP_Destroy"};
    run.trace =
        "============================\r\nNPP_New...\nNPP_SetWindow...\nNPP_GetValue(15)...\n"
        "step: call TestDlg -> true, result void\nNPP_Destroy...\n";
    return run;
}

// The same run with the plug-in in a plug-in process, each side's objects balanced: the
// browser keeps its window object, the plug-in process nothing.
void MakeOutOfProcess(RunRecord& run) {
    run.processModel = ProcessModel::Out;
    // One live object is the browser's balanced state, whereas the plug-in process must end with
    // none, which its untouched ledger already says.
    run.browserLedger.liveObjects = 1;
    // Without this the all-zero ledger counts as never told, which is a problem of its own.
    run.pluginLedgerKnown = true;
}

// A second TestDlg call made from the browser window's timer inside the first, returning
// before it: eight log lines, the inner call's first.
void AddNestedCall(RunRecord& run) {
    // Copies the outer call with its method and good result, so this must be applied to a run
    // whose first call is still correct.
    CallRecord inner = run.observed.calls[0];
    inner.number = 2;
    inner.outer = 1;
    // The outer call's first dialog is in front when the inner call begins, so it, not the browser
    // window, must own the inner dialogs.
    inner.foreground = kFirst;
    // 1200 to 3500 lies inside the outer call's 1000 to 4000, and the inner dialogs, 1300 to 1800
    // and 2900 to 3400, lie inside that.
    inner.startTick = 1200;
    inner.endTick = 3500;
    run.observed.calls.push_back(inner);
    DialogRecord first = Dialog(kFirstDialog, FakeWindow(0x1050), 1300);
    DialogRecord second = Dialog(kAutoClickDialog, FakeWindow(0x1060), 2900);
    // Dialog() fills in call 1 and the browser window as owner; both are wrong for the inner call.
    for (DialogRecord* pDialog : {&first, &second}) {
        pDialog->call = 2;
        pDialog->owner = kFirst;
    }
    run.observed.dialogs.push_back(first);
    run.observed.dialogs.push_back(second);
    // The copy keeps the rectangles and events, so the same click at (250, 750) is right for the
    // inner dialog too.
    InjectionRecord injection = run.observed.injections[0];
    injection.call = 2;
    injection.dialog = second.hwnd;
    run.observed.injections.push_back(injection);
    // Demands a nested call: with this set and no inner call recorded, the run has a problem (see
    // ReenterWithoutNestedCall).
    run.reenter = true;
    run.logLines = {"273", "9999", "273", "3", "273", "9999", "273", "3"};
}

struct ProblemCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything, and
    // AddNestedCall and MakeOutOfProcess can be named directly.
    void (*change)(RunRecord& run);
    // The full list in order, not a selection; empty means the changed run must still pass.
    Lines problems;
};

const ProblemCase kProblemCases[] = {
    {"Correct", [](RunRecord&) {}, {}},
    {"OkCancel",
     [](RunRecord& run) {
         run.answers.second = IDCANCEL;
         run.logLines.back() = "4";
     },
     {}},
    {"CancelAnsweredButOkLogged",
     [](RunRecord& run) { run.answers.second = IDCANCEL; },
     {"c:\\log.txt got 273, 9999, 273, 3; expected 273, 9999, 273, 4"}},
    {"MarkerMissing",
     [](RunRecord& run) {
         run.logLines = {"273", "273", "3"};
     },
     {"c:\\log.txt got 273, 273, 3; expected 273, 9999, 273, 3"}},
    {"NothingLogged",
     [](RunRecord& run) { run.logLines.clear(); },
     {"c:\\log.txt got nothing; expected 273, 9999, 273, 3"}},
    {"LoggedTwice",
     [](RunRecord& run) {
         run.logLines.insert(run.logLines.end(), {"273", "9999", "273", "3"});
     },
     {"c:\\log.txt got 273, 9999, 273, 3, 273, 9999, 273, 3; expected 273, 9999, 273, 3"}},
    {"ManualEitherButton",
     [](RunRecord& run) {
         run.answers.manual = true;
         run.logLines.back() = "4";
     },
     {}},
    {"ManualWrongResult",
     [](RunRecord& run) {
         run.answers.manual = true;
         run.logLines.back() = "5";
     },
     {"c:\\log.txt got 273, 9999, 273, 5; expected 273, 9999, 273 and 3 or 4 for each of 1 calls "
      "of TestDlg"}},
    {"NoInjection",
     [](RunRecord& run) { run.observed.injections.clear(); },
     {"dialog 103 of call 1 injected no click"}},
    {"InjectionWithoutRelease",
     [](RunRecord& run) {
         std::vector<InjectedEvent>& events = run.observed.injections[0].events;
         events.erase(events.begin() + 2);
     },
     {"dialog 103 of call 1 injected move, left down, move, not move, left down, left up, move"}},
    {"ClickOnePixelOff",
     [](RunRecord& run) {
         run.observed.injections[0].events[0].pt = {251, 749};
     },
     {}},
    {"ClickTwoPixelsOff",
     [](RunRecord& run) {
         run.observed.injections[0].events[0].pt = {252, 750};
     },
     {"the click of dialog 103 of call 1 landed at (252, 750), where the click-point rule gives "
      "(250, 750)"}},
    // The click beside the dialog on the right would be the rule with its sides swapped.
    {"ClickBetweenTheRights",
     [](RunRecord& run) {
         run.observed.injections[0].events[0].pt = {990, 750};
     },
     {"the click of dialog 103 of call 1 landed at (990, 750), where the click-point rule gives "
      "(250, 750)"}},
    {"PointerNotBack",
     [](RunRecord& run) {
         run.observed.injections[0].events[3].pt = {250, 750};
     },
     {"the pointer of dialog 103 of call 1 went back to (250, 750), not to the dialog's centre "
      "(640, 450)"}},
    {"CallReturnedFalse",
     [](RunRecord& run) { run.observed.calls[0].result = false; },
     {"call 1 of TestDlg returned false"}},
    {"OnlyTheFirstDialog",
     [](RunRecord& run) {
         run.observed.dialogs.pop_back();
         run.observed.injections.clear();
     },
     {"call 1 of TestDlg showed the dialogs 102, not 102 and then 103"}},
    {"DialogsSwapped",
     [](RunRecord& run) { std::swap(run.observed.dialogs[0], run.observed.dialogs[1]); },
     {"call 1 of TestDlg showed the dialogs 103, 102, not 102 and then 103"}},
    {"OwnedByThePluginWindow",
     [](RunRecord& run) { run.observed.dialogs[0].owner = kPlugin; },
     {"dialog 102 of call 1 is owned by the plug-in window, not by the browser window, the "
      "foreground window "
      "when the call began"}},
    // A window that is gone by the report is named by its class as it was seen.
    {"OwnedByAWindowGoneSince",
     [](RunRecord& run) {
         run.observed.dialogs[0].owner = FakeWindow(0x1050);
         run.observed.dialogs[0].ownerClass = "MisbehavingOwner";
     },
     {"dialog 102 of call 1 is owned by a window of class MisbehavingOwner, not by the browser "
      "window, the foreground window when the call began"}},
    {"OwnerNotDisabled",
     [](RunRecord& run) { run.observed.dialogs[1].ownerDisabledWhileOpen = false; },
     {"the browser window was not disabled while dialog 103 of call 1 was open"}},
    {"OwnerNotEnabledAgain",
     [](RunRecord& run) { run.observed.dialogs[0].ownerEnabledAfterClose = false; },
     {"the browser window was not enabled again after dialog 102 of call 1 closed"}},
    {"StillOpen",
     [](RunRecord& run) { run.observed.dialogs[1].closedTick = 0; },
     {"dialog 103 of call 1 was still open at the end"}},
    {"ClickDidNotClose",
     [](RunRecord& run) { run.observed.dialogs[0].closedByFallback = true; },
     {"dialog 102 of call 1 did not close when its button was clicked"}},
    {"ProblemsFoundWhileRunning",
     [](RunRecord& run) {
         run.problems = {Problem::Said(ProblemKind::Trace, "the plug-in printed too much")};
     },
     {"the plug-in printed too much"}},
    {"NestedCall", AddNestedCall, {}},
    {"NestedCallLoggedOnce",
     [](RunRecord& run) {
         AddNestedCall(run);
         run.logLines.resize(4);
     },
     {"c:\\log.txt got 273, 9999, 273, 3; expected 273, 9999, 273, 3, 273, 9999, 273, 3"}},
    {"ReenterWithoutNestedCall",
     [](RunRecord& run) { run.reenter = true; },
     {"the browser window's timer never called TestDlg while dialog 102 was open"}},
    // Out of process: each side's objects at the end.
    {"OutOfProcessBalanced", MakeOutOfProcess, {}},
    {"PluginProcessKeptAnObject",
     [](RunRecord& run) {
         MakeOutOfProcess(run);
         run.pluginLedger.liveObjects = 1;
         run.pluginLedger.stubs = 1;
     },
     {"the plug-in process's objects did not end balanced: 1 live object, 1 stub, 0 proxies, 0 "
      "stray references, "
      "0 memory blocks outstanding, 0 bad frees"}},
    {"PluginProcessToldNothing",
     [](RunRecord& run) {
         MakeOutOfProcess(run);
         run.pluginLedgerKnown = false;
     },
     {"the plug-in process did not tell its objects at the end"}},
    {"BrowserKeptAProxy",
     [](RunRecord& run) {
         MakeOutOfProcess(run);
         run.browserLedger.proxies = 1;
     },
     {"the browser's objects did not end balanced: 1 live object, 0 stubs, 1 proxy, 0 stray "
      "references, "
      "0 memory blocks outstanding, 0 bad frees"}},
    // After a fault at the seam the plug-in process's account is gone with it; the fault,
    // found while running, is the problem.
    {"SeamFault",
     [](RunRecord& run) {
         MakeOutOfProcess(run);
         run.pluginLedgerKnown = false;
         run.seamFault = "the pipe to the plug-in process broke during NPP_Destroy";
         run.problems = {Problem::Said(ProblemKind::Seam, run.seamFault)};
     },
     {"the pipe to the plug-in process broke during NPP_Destroy"}},
    // A log nobody can write is not the plug-in's fault; the rest is judged as ever.
    {"UnwritableLogIsNotJudged",
     [](RunRecord& run) {
         run.logUnwritable = "it is a directory";
         run.logLines.clear();
     },
     {}},
    {"UnwritableLogLeavesTheOtherChecks",
     [](RunRecord& run) {
         run.logUnwritable = "it is a directory";
         run.logLines.clear();
         run.observed.dialogs[0].ownerDisabledWhileOpen = false;
     },
     {"the browser window was not disabled while dialog 102 of call 1 was open"}},
    // The banner's carriage return is shown escaped, as the report shows the trace.
    {"TraceLinesMissing",
     [](RunRecord& run) { run.trace = "NPP_New...\nNPP_GetValue(15)...\nNPP_Destroy...\n"; },
     {"the plug-in wrote no trace line \"============================\\r\" for NP_Initialize",
      "the plug-in wrote no trace line \"NPP_SetWindow...\" for NPP_SetWindow"}},
    // Past the trace's limit the lines are not known: none is missing for certain.
    {"TraceCutAtItsLimit",
     [](RunRecord& run) {
         run.trace = "NPP_New...\n" + std::string(kTraceLimit, 'x');
         run.trace.resize(kTraceLimit);
     },
     {}},
    {"WhatThePluginLeftBehind",
     LeaveBehind,
     {"the plug-in destroyed the browser window during call 1 TestDlg",
      "the plug-in posted WM_QUIT to its main thread during NPP_Destroy; a browser's message "
      "loop there would end",
      "a window of the plug-in (class MisbehavingLeftOpen, title \"left open\") was still open "
      "when the plug-in was unloaded",
      "the plug-in still held the window object (2 references, from "
      "NPN_GetValue(NPNVWindowNPObject)) when NPP_Destroy returned"}},
    // Timer-queue timers that would still fire once NP_Shutdown has returned, named by their
    // callbacks, without waiting for them.
    {"TimersLeft",
     [](RunRecord& run) {
         run.timersLeft = {{"npX.dll+0x1A2B", 60000, 60000}, {"0x7B001000", 500, 0}};
     },
     {"a timer-queue timer of the plug-in (callback npX.dll+0x1A2B, every 60000 ms) was not "
      "deleted when NP_Shutdown returned",
      "a timer-queue timer of the plug-in (callback 0x7B001000, once, 500 ms after it was made) "
      "was not deleted when NP_Shutdown returned"}},
    // A run cut short, or a plug-in process that ended, may have lost output the plug-in had
    // not flushed: that is not held against the trace.
    // The first misuse is the one named; the count takes in the rest and those counted after.
    {"MisuseNamesTheFirst",
     [](RunRecord& run) {
         run.misuse = {{"NPN_GetStringIdentifier", "(NULL)", "the name is NULL"},
                       {"NPN_RetainObject", "(NULL)", "the object is NULL", 2}};
     },
     {"the plug-in misused the browser's functions: NPN_GetStringIdentifier(NULL): the name is "
      "NULL (4 misuses in all, under misuse:)"}},
    // Misuse of kinds that were not kept counts among all the same.
    {"MisuseCountsTheKindsNotKept",
     [](RunRecord& run) {
         run.misuse = {
             {"NPN_MemAlloc", "", "called from other thread 1, not the plug-in's main thread"}};
         run.misuseOfOtherKinds = 6;
     },
     {"the plug-in misused the browser's functions: NPN_MemAlloc called from other thread 1, not "
      "the plug-in's main thread (7 misuses in all, under misuse:)"}},
    // A thread that called on once the browser was gone: one problem, with the count and the
    // first call.
    {"CallsOnceTheBrowserWasGone",
     [](RunRecord& run) {
         run.callsWithNoBrowser = 1;
         run.firstCallWithNoBrowser = "NPN_MemAlloc";
     },
     {"the plug-in called the browser's functions once the browser was gone: 1 call refused, the "
      "first NPN_MemAlloc"}},
    {"RunCutShortIsNotHeldToItsTrace",
     [](RunRecord& run) {
         run.earlyEndTick = 5000;
         run.trace.clear();
     },
     {}},
    {"EndedPluginProcessIsNotHeldToItsTrace",
     [](RunRecord& run) {
         MakeOutOfProcess(run);
         run.pluginEnd.kind = PluginProcessEnd::Kind::Ended;
         run.trace.clear();
     },
     {}},
};

// Holds no state. The parameterised suite is registered with the prefix Runs/, so the plain TESTs
// below can share its name without mixing fixtures.
class ExpectationTest : public testing::TestWithParam<ProblemCase> {};

TEST_P(ExpectationTest, FindsExactlyTheseProblems) {
    const ProblemCase& c = GetParam();
    RunRecord run = CorrectRun();
    c.change(run);
    EXPECT_EQ(c.problems, ProblemTexts(FindProblems(run)));
}

INSTANTIATE_TEST_SUITE_P(Runs, ExpectationTest, testing::ValuesIn(kProblemCases),
                         [](const testing::TestParamInfo<ProblemCase>& info) {
                             // Becomes part of the test's name, so each case needs a unique name
                             // of letters and digits only.
                             return std::string(info.param.name);
                         });

// The browser's window and thread come to harm as windows; what the plug-in held is an object
// problem, judged as the ledgers are.
TEST(ExpectationTest, WhatThePluginLeftBehindIsOfItsKind) {
    RunRecord run = CorrectRun();
    LeaveBehind(run);
    std::vector<ProblemKind> kinds;
    for (const Problem& problem : FindProblems(run)) kinds.push_back(problem.kind);
    EXPECT_EQ((std::vector<ProblemKind>{ProblemKind::Windows, ProblemKind::Windows,
                                        ProblemKind::Windows, ProblemKind::Objects}),
              kinds);
}

TEST(ExpectationTest, LogLinesPerAnswerOfTheSecondDialog) {
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((Lines{"273", "9999", "273", "3"}), ExpectedLogLines(IDOK));
    EXPECT_EQ((Lines{"273", "9999", "273", "4"}), ExpectedLogLines(IDCANCEL));
}

TEST(ExpectationTest, DescribesInjectedEventKinds) {
    EXPECT_EQ("nothing", DescribeEventKinds({}));
    // The kinds come out in the order given, and a message that is not among the known mouse ones,
    // here a key press, becomes "other".
    EXPECT_EQ("move, left down, left up, right down, right up, wheel, other",
              DescribeEventKinds({Event(WM_MOUSEMOVE, 0, 0), Event(WM_LBUTTONDOWN, 0, 0),
                                  Event(WM_LBUTTONUP, 0, 0), Event(WM_RBUTTONDOWN, 0, 0),
                                  Event(WM_RBUTTONUP, 0, 0), Event(WM_MOUSEWHEEL, 0, 0),
                                  Event(WM_KEYDOWN, 0, 0)}));
}

}  // namespace
