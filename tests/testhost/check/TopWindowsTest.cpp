// Which of the plug-in's top-level windows the run explains: its dialogs, the window it made
// to own them, a window never shown; any other window shown is an unexpected window, put down
// to the call or stage it was made in.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testhost/check/Expectation.h"
#include "testhost/check/TopWindows.h"
#include "tests/testhost/check/RecordFixtures.h"

namespace {

const HWND kBrowser = FakeWindow(0x6010);
const HWND kFirst = FakeWindow(0x6030);
const HWND kSecond = FakeWindow(0x6040);
const HWND kOwn = FakeWindow(0x6050);

// The dialog test's call with both dialogs, and a window of the plug-in's own made and shown
// during the call, destroyed before it returned.
RunRecord RunWithOwnWindow() {
    RunRecord run;
    run.windows.browser = kBrowser;
    run.observed.calls = {CorrectCall(1, kBrowser, 1100, 4100)};
    run.observed.dialogs = {CorrectDialog(1, kFirstDialog, kFirst, kBrowser, 1200, 1700),
                            CorrectDialog(1, kAutoClickDialog, kSecond, kBrowser, 2700, 3900)};
    run.observed.topWindows = {OwnPopup(kOwn, kBrowser)};
    return run;
}

struct WindowCase {
    const char* name;
    std::function<void(RunRecord&)> change;
    const char* explained;  // empty for an unexpected window
    const char* problem;    // the problem the checks name, empty for none
};

const WindowCase kWindowCases[] = {
    {"ShownDuringACall", [](RunRecord&) {}, "",
     "an unexpected window of class MisbehavingPopup titled \"one moment\" appeared during call 1 "
     "of TestDlg"},
    {"ShownDuringAStage",
     [](RunRecord& run) {
         run.observed.topWindows[0].call = 0;
         run.observed.topWindows[0].during = "NPP_New";
     },
     "",
     "an unexpected window of class MisbehavingPopup titled \"one moment\" appeared during "
     "NPP_New"},
    {"ShownOutsideAnyCall",
     [](RunRecord& run) {
         run.observed.topWindows[0].call = 0;
         run.observed.topWindows[0].during.clear();
     },
     "",
     "an unexpected window of class MisbehavingPopup titled \"one moment\" appeared while no "
     "call into the plug-in ran"},
    {"NeverShown", [](RunRecord& run) { run.observed.topWindows[0].shownTick = 0; }, "never shown",
     ""},
    {"ADialog", [](RunRecord& run) { run.observed.topWindows[0].dialog = true; },
     "a dialog, judged with the dialogs", ""},
    {"OwnerOfTheFirstDialog",
     [](RunRecord& run) {
         run.observed.topWindows[0].destroyedTick = 4000;
         for (DialogRecord& dialog : run.observed.dialogs) dialog.owner = kOwn;
     },
     "the owner of dialog 102 of call 1", ""},
    // The same handle owning a dialog after this window was gone is another window's.
    {"HandleOwnedADialogOnlyAfterItWent",
     [](RunRecord& run) { run.observed.dialogs[1].owner = kOwn; }, "",
     "an unexpected window of class MisbehavingPopup titled \"one moment\" appeared during call 1 "
     "of TestDlg"},
};

class TopWindowsTest : public testing::TestWithParam<WindowCase> {};

TEST_P(TopWindowsTest, ExplainsTheWindowOrNamesIt) {
    const WindowCase& tested = GetParam();
    RunRecord run = RunWithOwnWindow();
    tested.change(run);
    TopWindowJudgement judged = JudgeTopWindow(run, run.observed.topWindows[0]);
    EXPECT_EQ(judged.explained, tested.explained);
    EXPECT_EQ(judged.unexpected, std::string(tested.explained).empty());
    EXPECT_EQ(judged.ownerName, "the browser window");
    std::vector<Problem> problems;
    CheckTopWindows(run, problems);
    std::vector<std::string> expected;
    if (*tested.problem != '\0') expected.push_back(tested.problem);
    EXPECT_EQ(ProblemTexts(problems), expected);
    // The whole run's checks name it once, among the other problems.
    std::vector<std::string> all = ProblemTexts(FindProblems(run));
    size_t named = 0;
    for (const std::string& text : all) named += text.find("MisbehavingPopup") != std::string::npos;
    EXPECT_EQ(named, expected.size());
}

INSTANTIATE_TEST_SUITE_P(Windows, TopWindowsTest, testing::ValuesIn(kWindowCases),
                         [](const testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
