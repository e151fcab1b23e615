// The report is a function of the run's record: read back from the JSON report, a record
// prints the report the run printed, byte for byte, whatever the run was like.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

#include "testhost/check/Judge.h"
#include "testhost/record/ExitStatus.h"
#include "testhost/report/JsonReader.h"
#include "testhost/report/Report.h"
#include "testhost/report/ReportReader.h"
#include "tests/testhost/check/RecordFixtures.h"

namespace {

// Distinct made-up handle values. kStranger stands for a window that is neither the browser's, the
// plug-in's nor one of the two expected dialogs.
const HWND kBrowser = FakeWindow(0x5010);
const HWND kPlugin = FakeWindow(0x5020);
const HWND kFirst = FakeWindow(0x5030);
const HWND kSecond = FakeWindow(0x5040);
const HWND kStranger = FakeWindow(0x5050);

// Prints a report into a temporary file and reads it back as one string, so that two reports can
// be compared byte by byte.
std::string Printed(const RunRecord& run) {
    std::FILE* pFile = std::tmpfile();
    if (pFile == nullptr) return "no temporary file";
    PrintReport(pFile, run);
    // After printing, the file position is the length of the report, so it must be taken before
    // the rewind. tmpfile opens in binary mode, so the position counts bytes and line ends are not
    // translated.
    std::string text(static_cast<size_t>(std::ftell(pFile)), '\0');
    std::rewind(pFile);
    size_t read = std::fread(&text[0], 1, text.size(), pFile);
    std::fclose(pFile);
    // A short read would leave NUL bytes at the end of the string, so it is cut to what was really
    // read.
    text.resize(read);
    return text;
}

InjectedEvent Event(UINT message, LONG x, LONG y, DWORD tick) {
    return {message, {x, y}, tick};
}

// One call of TestDlg as a correct plug-in leaves it, the run starting at tick 1000.
RunRecord DialogTestRun() {
    RunRecord run;
    run.startTick = 1000;
    run.plugin.fileName = "npTessavok.dll";
    run.plugin.entry.type = "application/duvodad-tessavok";
    run.hostArch = "x86";
    run.browserProcess = 100;
    run.pluginProcess = 100;
    run.windows.browser = kBrowser;
    run.windows.plugin = kPlugin;
    run.probePeriodMs = 20;
    CallRecord call = CorrectCall(1, kBrowser, 1100, 4100);
    call.resultText = "void";
    run.observed.calls = {call};
    run.observed.dialogs = {CorrectDialog(1, kFirstDialog, kFirst, kBrowser, 1200, 1700),
                            CorrectDialog(1, kAutoClickDialog, kSecond, kBrowser, 2700, 3900)};
    // The loop variable is a reference, so the fields are set in the record itself. Both processes
    // are 100, the same as the browser's and the plug-in's: this base run has everything in one
    // process.
    for (DialogRecord& dialog : run.observed.dialogs) {
        dialog.process = 100;
        dialog.ownerProcess = 100;
        dialog.rect = {400, 300, 880, 600};
    }
    run.observed.dialogs[1].injectionAwaited = true;
    InjectionRecord injection;
    injection.call = 1;
    injection.dialog = kSecond;
    injection.owner = kBrowser;
    injection.desktopRect = {0, 0, 1280, 1024};
    injection.dialogRect = {400, 300, 880, 600};
    injection.ownerRect = {100, 50, 1100, 900};
    // The press at (250, 750) is inside the owner's rectangle, 100..1100 by 50..900, and below and
    // left of the dialog's, 400..880 by 300..600. The last move ends on the dialog's centre, (640,
    // 450). Cases that want a wrong click move one of these points.
    injection.events = {Event(WM_MOUSEMOVE, 250, 750, 3700), Event(WM_LBUTTONDOWN, 250, 750, 3701),
                        Event(WM_LBUTTONUP, 250, 750, 3702), Event(WM_MOUSEMOVE, 640, 450, 3703)};
    injection.pressTarget = kBrowser;
    injection.pressHitTest = HTERROR;
    run.observed.injections = {injection};
    run.logLines = {"273", "9999", "273", "3"};
    // One tick for each log line. The second line of each pair falls on the tick at which its
    // dialog closes, 1700 and 3900.
    run.logLineTicks = {1690, 1700, 3890, 3900};
    run.tracedCalls = {"NP_Initialize", "NPP_New"};
    // The trace mixes \r\n and \n line ends on purpose of the comparison: both kinds have to come
    // through the JSON unchanged for the two reports to be equal.
    run.trace = "============================\r\nNPP_New...\nstep: call TestDlg -> true\n";
    run.probeWaits = {{1800, 2700}, {4000, 4010}};
    // The end of the run follows on from the call, which ends at 4100: the stretch after the calls
    // lasts from 4200 to 4260, and probing stops at 4300. A change to one of these ticks has to
    // keep that order.
    run.afterCallsStartTick = 4200;
    run.afterCallsEndTick = 4260;
    run.probesAnsweredAfterCalls = 3;
    run.probeEndTick = 4300;
    return run;
}

// A case is a name and a change made to the base record before it is judged, so a new kind of run
// needs an entry in the table and no new test.
struct RecordCase {
    const char* name;
    std::function<void(RunRecord&)> change;
};

const RecordCase kRecordCases[] = {
    {"AsExpected", [](RunRecord&) {}},
    {"OwnerGoneByTheReport",
     [](RunRecord& run) {
         // The owner is a window other than the browser's, known by class name and process id in
         // the record. These have to be carried in the JSON, since a reader of the report has no
         // window to ask.
         run.observed.dialogs[0].owner = kStranger;
         run.observed.dialogs[0].ownerClass = "MisbehavingOwner";
         run.observed.dialogs[0].ownerProcess = 4321;
         run.observed.injections[0].pressTarget = nullptr;
         run.observed.injections[0].windowAtPress = kStranger;
         run.observed.injections[0].windowAtPressClass = "MisbehavingOwner";
     }},
    {"UnexpectedWindowClosedByTesthost",
     [](RunRecord& run) {
         // A window with template 0 is none of the plug-in's numbered dialogs. Its title ends in a
         // control character, which both the text report and the JSON have to escape, each in its
         // own way.
         DialogRecord stranger = CorrectDialog(1, 0, kStranger, kBrowser, 2000, 2100);
         stranger.className = "#32770";
         stranger.title = "Hello \x01";
         stranger.closedAsUnexpected = true;
         stranger.answer = 0;
         run.observed.dialogs.push_back(stranger);
     }},
    {"ClickOffTheRuleAndStillOpen",
     [](RunRecord& run) {
         // (10, 10) lies outside the owner's rectangle, which begins at (100, 50), so the first
         // event breaks the rule for the click. A closedTick of 0 means that the dialog is still
         // open, and the call is therefore marked as not returned.
         run.observed.injections[0].events[0].pt = {10, 10};
         run.observed.dialogs[1].closedTick = 0;
         run.observed.calls[0].returned = false;
     }},
    {"PluginProcessHungDuringTheCall",
     [](RunRecord& run) {
         // The plug-in gets a process of its own, 200 instead of the browser's 100. The longest
         // wait of 3000 ms equals the hang limit of 3 s, and the end at tick 4000 falls inside the
         // call, which runs from 1100 to 4100.
         run.processModel = ProcessModel::Out;
         run.pluginProcess = 200;
         run.pingEveryMs = 100;
         run.longestPingWaitMs = 3000;
         run.hangTimeoutSeconds = 3;
         run.pluginEnd.kind = PluginProcessEnd::Kind::Hung;
         run.pluginEnd.tick = 4000;
         run.pluginEnd.during = "call 1 TestDlg";
         run.dialogsGoneWithProcess = true;
         run.browserEnabledAfterEnd = false;
         // The second dialog was closed at 3900 in the base record; here it also carries the mark
         // of having gone with the process, and the id of that process.
         run.observed.dialogs[1].goneWithProcess = true;
         run.observed.dialogs[1].process = 200;
     }},
    {"MisuseAndInputProbe",
     [](RunRecord& run) {
         // The parts of a misuse are the call, its arguments and the rule broken. The asynchronous
         // calls below differ in number, two asked for and one run, so that swapping the two
         // counts in the JSON would change the report.
         run.misuse = {{"NPN_GetValue", "(instance 0x1, variable 15, value NULL)",
                        "the value pointer is NULL"}};
         run.asyncCallsAsked = 2;
         run.asyncCallsRun = 1;
         run.inputProbe.on = true;
         run.inputProbe.clickEveryMs = 50;
         run.inputProbe.clicks = {{1, 1800, 2600, 2700}};
         run.inputProbe.focusMoves = {{1, false, 900, 5, 1801}};
         run.inputDetached = true;
     }},
    {"CallsAfterTheBrowserWasGone",
     [](RunRecord& run) {
         run.callsWithNoBrowser = 301144;
         run.firstCallWithNoBrowser = "NPN_MemAlloc";
     }},
    {"WhatThePluginLeftBehind", LeaveBehind},
    {"TopWindowsOfThePlugin",
     [](RunRecord& run) {
         // The two windows differ in what they have: the popup has a title with quotation marks to
         // escape, the hidden one no title and a tick of 1050, before the first call at 1100. The
         // hidden one comes first in the list, and that order has to be kept.
         TopWindowRecord popup = OwnPopup(kStranger, kBrowser);
         popup.title = "one \"moment\"";
         TopWindowRecord hidden;
         hidden.className = "MisbehavingLeftOpen";
         hidden.during = "NPP_New";
         hidden.createdTick = 1050;
         run.observed.topWindows = {hidden, popup};
     }},
    {"LogNotJudgedAndOutputsMissing",
     [](RunRecord& run) {
         // A reason in logUnwritable takes the place of log lines, which are cleared to match it.
         run.logUnwritable = "it is a directory";
         run.logLines.clear();
         run.observed.outputFailures = {"the timeline of the run could not be saved"};
     }},
};

class ReportReaderTest : public testing::TestWithParam<RecordCase> {};

TEST_P(ReportReaderTest, PrintsWhatTheRunPrinted) {
    // The order matters: the change is made first, then the record is judged, so that the verdict
    // and the problems fit the changed run. The same judged record is then printed directly and
    // sent through the JSON.
    RunRecord run = DialogTestRun();
    GetParam().change(run);
    JudgeRecord(run, true);
    JsonValue report;
    std::string error;
    ASSERT_TRUE(ParseJson(ReportJson(run), report, error)) << error;
    RunRecord readBack;
    // The reading fills a fresh record, so a field that the JSON does not carry keeps its default
    // and shows as a difference wherever the report prints it.
    ASSERT_TRUE(RecordFromJson(report, readBack, error)) << error;
    EXPECT_EQ(Printed(readBack), Printed(run));
    // The exit status is compared on its own, because the printed text need not show it.
    EXPECT_EQ(readBack.judged.verdict.exitStatus, run.judged.verdict.exitStatus);
}

// The name of a case becomes part of the test's name, so it must be unique and made of letters and
// digits, as GoogleTest asks.
INSTANTIATE_TEST_SUITE_P(Runs, ReportReaderTest, testing::ValuesIn(kRecordCases),
                         [](const testing::TestParamInfo<RecordCase>& info) {
                             return std::string(info.param.name);
                         });

// The JSON carries what the plug-in left behind as the record holds it, not only the
// problems made of it.
TEST(ReportReaderTest, ReadsBackWhatThePluginLeftBehind) {
    RunRecord run = DialogTestRun();
    run.browserWindowDestroyed = true;
    run.browserWindowDestroyedDuring = "NPP_Destroy";
    run.quitPostedDuring = {"call 1 TestDlg", "NPP_Destroy"};
    run.windowsLeftOpen = {{"MisbehavingLeftOpen", "left \"open\""}};
    run.heldAtDestroy = {{"an object of class npX.dll+0x4020", "NPN_CreateObject", 3}};
    // The first timer has a period of 0 and the second one of 20, and their due times differ too,
    // so mixing up the two numbers or the two timers would be noticed.
    run.timersLeft = {{"npX.dll+0x1A2B", 500, 0}, {"0x7B001000", 10, 20}};
    JudgeRecord(run, true);
    JsonValue report;
    std::string error;
    ASSERT_TRUE(ParseJson(ReportJson(run), report, error)) << error;
    RunRecord readBack;
    ASSERT_TRUE(RecordFromJson(report, readBack, error)) << error;
    EXPECT_TRUE(readBack.browserWindowDestroyed);
    EXPECT_EQ(readBack.browserWindowDestroyedDuring, "NPP_Destroy");
    EXPECT_EQ(readBack.quitPostedDuring, run.quitPostedDuring);
    // The sizes are asserted before the elements are read, since indexing an empty vector would
    // end the whole test program.
    ASSERT_EQ(readBack.windowsLeftOpen.size(), 1u);
    EXPECT_EQ(readBack.windowsLeftOpen[0].className, "MisbehavingLeftOpen");
    EXPECT_EQ(readBack.windowsLeftOpen[0].title, "left \"open\"");
    ASSERT_EQ(readBack.timersLeft.size(), 2u);
    EXPECT_EQ(readBack.timersLeft[0].callback, "npX.dll+0x1A2B");
    EXPECT_EQ(readBack.timersLeft[0].dueMs, 500u);
    EXPECT_EQ(readBack.timersLeft[0].periodMs, 0u);
    EXPECT_EQ(readBack.timersLeft[1].callback, "0x7B001000");
    EXPECT_EQ(readBack.timersLeft[1].periodMs, 20u);
    ASSERT_EQ(readBack.heldAtDestroy.size(), 1u);
    EXPECT_EQ(readBack.heldAtDestroy[0].object, "an object of class npX.dll+0x4020");
    EXPECT_EQ(readBack.heldAtDestroy[0].obtained, "NPN_CreateObject");
    EXPECT_EQ(readBack.heldAtDestroy[0].references, 3u);
}

// Each misuse's text in the JSON is the line the text report prints for it under misuse:, so
// that a reader of either finds the same words.
TEST(ReportReaderTest, TheJsonTellsEachMisuseAsTheReportPrintsIt) {
    RunRecord run = DialogTestRun();
    // The second misuse has a fourth value and the first leaves it at its default, so both forms
    // of the line are compared.
    run.misuse = {
        {"NPN_GetValue", "(instance 0x1, variable 15, value NULL)", "the value pointer is NULL"},
        {"NPN_RetainObject", "(NULL)", "the object is NULL", 4}};
    JudgeRecord(run, true);
    JsonValue report;
    std::string error;
    ASSERT_TRUE(ParseJson(ReportJson(run), report, error)) << error;
    const JsonValue& misuse = report["misuse"];
    ASSERT_EQ(misuse.Size(), run.misuse.size());
    std::string printed = Printed(run);
    for (size_t i = 0; i < run.misuse.size(); ++i) {
        SCOPED_TRACE(run.misuse[i].call);
        std::string text = misuse[i]["text"].Text();
        EXPECT_EQ(text, run.misuse[i].Text());
        EXPECT_NE(printed.find("misuse:\n"), std::string::npos);
        // The search includes the line break, the two spaces of indent and the closing line break,
        // so the text has to fill a whole line of the report. Text that is merely part of a longer
        // line is not enough.
        EXPECT_NE(printed.find("\n  " + text + "\n"), std::string::npos) << printed;
    }
}

// Misuse of kinds past the kept ones is counted on a line of its own, and read back.
TEST(ReportReaderTest, MisuseOfOtherKindsIsSaidAndReadBack) {
    RunRecord run = DialogTestRun();
    run.misuse = {
        {"NPN_MemAlloc", "", "called from other thread 1, not the plug-in's main thread"}};
    // 4000000000 is larger than a signed 32-bit integer can hold, 2147483647, so the count has to
    // stay wide in the JSON and in the reader.
    run.misuseOfOtherKinds = 4000000000ull;
    // The asynchronous calls are there to make the report print their heading, which the search
    // below uses to show that the count is the last line of the misuse section.
    run.asyncCallsAsked = 1;
    run.asyncCallsRun = 1;
    JudgeRecord(run, true);
    JsonValue report;
    std::string error;
    ASSERT_TRUE(ParseJson(ReportJson(run), report, error)) << error;
    EXPECT_EQ(report["misuseOfOtherKinds"].Integer(), 4000000000ll);
    RunRecord readBack;
    ASSERT_TRUE(RecordFromJson(report, readBack, error)) << error;
    EXPECT_EQ(readBack.misuseOfOtherKinds, run.misuseOfOtherKinds);
    std::string printed = Printed(readBack);
    EXPECT_NE(printed.find("thread\n  and 4000000000 more of other kinds (call and rule), not "
                           "kept\nasynchronous calls:"),
              std::string::npos)
        << printed;
}

TEST(ReportReaderTest, RefusesWhatIsNoReportOfARun) {
    // These texts are all valid JSON, so ParseJson must accept them and the refusal has to come
    // from RecordFromJson, together with a reason in error.
    const struct {
        const char* name;
        std::string json;
    } kCases[] = {
        {"a run that never began", NotRunJson("no plug-in registers x", kExitNotRun)},
        {"another JSON object", "{\"calls\": []}"},
        {"an array", "[1, 2]"},
    };
    for (const auto& c : kCases) {
        JsonValue report;
        std::string error;
        ASSERT_TRUE(ParseJson(c.json, report, error)) << c.name;
        RunRecord run;
        EXPECT_FALSE(RecordFromJson(report, run, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

}  // namespace
