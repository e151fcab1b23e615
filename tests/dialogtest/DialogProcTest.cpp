#include <gtest/gtest.h>

#include <windows.h>

#include "dialogtest/AutoClickDialog.h"
#include "dialogtest/DialogIds.h"
#include "dialogtest/FirstDialog.h"
#include "testhost/base/Owned.h"
#include "tests/dialogtest/LogFile.h"
#include "tests/dialogtest/OwnerWindow.h"
#include "tests/support/DialogDriver.h"

// The two dialog procedures called directly on modeless dialogs made from the real templates
// (the test program carries them in its own resources), one message at a time.

namespace {

struct CommandCase {
    const char* name;
    DLGPROC proc;
    int templateId;
    WPARAM wParam;
    INT_PTR answer;
    bool ends;
};

const CommandCase kCommandCases[] = {
    {"FirstOk", FirstDlgProc, IDD_FIRST_DIALOG, MAKEWPARAM(IDOK, BN_CLICKED), TRUE, true},
    {"FirstCancel", FirstDlgProc, IDD_FIRST_DIALOG, MAKEWPARAM(IDCANCEL, BN_CLICKED), TRUE, true},
    // The notification code in the high 16 bits is not looked at.
    {"FirstOkAnyNotification", FirstDlgProc, IDD_FIRST_DIALOG, MAKEWPARAM(IDOK, 0xABCD), TRUE,
     true},
    {"FirstOtherControl", FirstDlgProc, IDD_FIRST_DIALOG, MAKEWPARAM(5, BN_CLICKED), FALSE, false},
    {"FirstOkInHighWordOnly", FirstDlgProc, IDD_FIRST_DIALOG, MAKEWPARAM(0x0101, IDOK), FALSE,
     false},
    {"AutoClickOk", AutoClickDlgProc, IDD_AUTOCLICK_DIALOG, MAKEWPARAM(IDOK, BN_CLICKED), TRUE,
     true},
    {"AutoClickCancelAnyNotification", AutoClickDlgProc, IDD_AUTOCLICK_DIALOG,
     MAKEWPARAM(IDCANCEL, 0xFFFF), TRUE, true},
    {"AutoClickOtherControl", AutoClickDlgProc, IDD_AUTOCLICK_DIALOG, MAKEWPARAM(5, BN_CLICKED),
     FALSE, false},
};

class DialogProcTest : public testing::Test {
protected:
    DialogProcTest() { logBefore = ReadLog(); }
    HWND Create(int templateId, DLGPROC proc, HWND hOwner = nullptr) {
        dialog.Reset(CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId),
                                        hOwner, proc, 0));
        return dialog.Get();
    }
    std::vector<std::string> Logged() const { return AppendedLines(logBefore, ReadLog()); }

    SavedLog savedLog;
    std::string logBefore;
    OwnedWindow dialog;  // modeless, so destroyed as a window
};

class CommandTest : public DialogProcTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, LogsTheMessageNumberThenActsOnTheControl) {
    const CommandCase& c = GetParam();
    HWND hwnd = Create(c.templateId, c.proc);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);

    EXPECT_EQ(c.proc(hwnd, WM_COMMAND, c.wParam, 0), c.answer);
    EXPECT_EQ(Logged(), std::vector<std::string>{"273"});
    // EndDialog hides a modeless dialog at once.
    EXPECT_EQ(IsWindowVisible(hwnd) == FALSE, c.ends);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTest, testing::ValuesIn(kCommandCases),
                         [](const testing::TestParamInfo<CommandCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DialogProcTest, OtherMessagesAreLeftToTheSystem) {
    HWND hwnd = Create(IDD_FIRST_DIALOG, FirstDlgProc);
    ASSERT_NE(hwnd, nullptr);
    // Answering WM_INITDIALOG with FALSE leaves the first dialog without keyboard focus.
    EXPECT_EQ(FirstDlgProc(hwnd, WM_INITDIALOG, 0, 0), FALSE);
    EXPECT_EQ(FirstDlgProc(hwnd, WM_TIMER, 123, 0), FALSE);
    EXPECT_EQ(FirstDlgProc(hwnd, WM_CLOSE, 0, 0), FALSE);
    EXPECT_EQ(AutoClickDlgProc(hwnd, WM_CLOSE, 0, 0), FALSE);
    EXPECT_EQ(AutoClickDlgProc(hwnd, WM_LBUTTONDOWN, 0, 0), FALSE);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(Logged().empty());
}

TEST_F(DialogProcTest, AutoClickDialogTakesTheFocusAtInit) {
    HWND hwnd = Create(IDD_AUTOCLICK_DIALOG, AutoClickDlgProc);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(AutoClickDlgProc(hwnd, WM_INITDIALOG, 0, 0), TRUE);
}

// Any WM_TIMER clicks, whatever its identifier, and the click kills the dialog's own timer,
// so the dialog clicks once only.
TEST_F(DialogProcTest, AnyTimerMessageClicksOnceAndStopsTheTimer) {
    OwnerWindow owner({100, 50, 1100, 900});
    DialogAnswer keepOpen;
    keepOpen.minOpenMs = 60000;  // this test closes the dialog itself
    DialogDriver driver({keepOpen});
    HWND hwnd = Create(IDD_AUTOCLICK_DIALOG, AutoClickDlgProc, owner.Handle());
    ASSERT_NE(hwnd, nullptr);

    EXPECT_EQ(AutoClickDlgProc(hwnd, WM_TIMER, 7, 0), FALSE);
    EXPECT_TRUE(driver.WaitForInjectedEvents(4, 2000));
    // Long enough for timer 123, set at WM_INITDIALOG, to have fired had it not been killed.
    PumpMessagesFor(1500);
    EXPECT_EQ(driver.InjectedEvents().size(), 4u);
    EXPECT_TRUE(Logged().empty());
}

}  // namespace
