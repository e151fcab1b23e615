#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "dialogtest/ClickPoint.h"
#include "dialogtest/DialogTest.h"
#include "entry/ModuleHandle.h"
#include "tests/dialogtest/DialogStamps.h"
#include "tests/dialogtest/LogFile.h"
#include "tests/dialogtest/LogWatch.h"
#include "tests/dialogtest/OwnerThread.h"
#include "tests/dialogtest/OwnerWindow.h"
#include "tests/support/DialogDriver.h"

// Whole runs of the dialog test, answered by the driver thread. The templates come from this
// program's own resources. Each run takes over two seconds (the pause and the dialog's
// timer), so each case checks all it can of its run.

namespace {

const RECT kOwnerRect = {100, 50, 1100, 900};

using Lines = std::vector<std::string>;

// The dialog test's two seconds: the pause after dialog 102 has gone, and the wait from
// dialog 103's creation to the click its timer injects. Each is measured between events
// stamped where they happen (on the dialogs' thread, and by the low-level mouse hook), so a
// busy machine makes it late only by that thread's own wait for the processor and the log
// file's write; early it can be only by the clocks' ticks.
const DWORD kSecondMs = 1000;
const DWORD kEarlyAtMostMs = 10;
const DWORD kLateAtMostMs = 250;

void ExpectASecond(const char* what, DWORD ms) {
    EXPECT_GE(ms, kSecondMs - kEarlyAtMostMs) << what << " took " << ms << " ms";
    EXPECT_LE(ms, kSecondMs + kLateAtMostMs) << what << " took " << ms << " ms";
}

class DialogRunTest : public testing::Test {
protected:
    void SetUp() override {
        gModuleHandle = GetModuleHandleA(nullptr);
        logBefore = ReadLog();
    }
    // Input still queued for this thread would otherwise reach the next case's windows.
    void TearDown() override { PumpMessagesFor(100); }

    // Runs the dialog test on this thread, as the browser's script call would.
    void RunDialogTest() {
        DWORD start = GetTickCount();
        EXPECT_TRUE(gDialogTest.Run());
        runMs = GetTickCount() - start;
    }

    Lines Logged() const { return AppendedLines(logBefore, ReadLog()); }

    SavedLog savedLog;
    std::string logBefore;
    DWORD runMs = 0;
};

// The dialogs as the driver saw them, once it has seen the last of them go: it looks from a
// thread of its own, so on a busy machine it may notice the close only after the call that
// ended the dialog has returned.
std::vector<SeenDialog> DialogsOnceTheLastHasGone(const DialogDriver& driver) {
    std::vector<SeenDialog> dialogs = driver.Dialogs();
    for (DWORD start = GetTickCount();
         !dialogs.empty() && dialogs.back().hiddenAt == 0 && GetTickCount() - start < 2000;
         dialogs = driver.Dialogs()) {
        Sleep(10);
    }
    return dialogs;
}

DialogAnswer Press(int button, bool afterInjection = false) {
    DialogAnswer answer;
    answer.button = button;
    answer.afterInjection = afterInjection;
    return answer;
}

// The pixel that an absolute coordinate stands for; the system may round either way.
void ExpectAtPixel(const POINT& pt, LONG dx, LONG dy, const RECT& desktop) {
    EXPECT_NEAR(pt.x, static_cast<double>(dx) * desktop.right / 65536, 1.0);
    EXPECT_NEAR(pt.y, static_cast<double>(dy) * desktop.bottom / 65536, 1.0);
}

struct ButtonsCase {
    const char* name;
    int first;
    int second;
    Lines logged;
};

const ButtonsCase kButtonsCases[] = {
    {"OkOk", IDOK, IDOK, {"273", "9999", "273", "3"}},
    {"OkCancel", IDOK, IDCANCEL, {"273", "9999", "273", "4"}},
    // Cancel on the first dialog still leads to the marker and the second dialog.
    {"CancelOk", IDCANCEL, IDOK, {"273", "9999", "273", "3"}},
};

class ButtonsTest : public DialogRunTest, public testing::WithParamInterface<ButtonsCase> {};

TEST_P(ButtonsTest, LogsCommandsMarkerAndResult) {
    const ButtonsCase& c = GetParam();
    OwnerWindow owner(kOwnerRect);
    SetForegroundWindow(owner.Handle());
    DialogDriver driver({Press(c.first), Press(c.second, true)});
    RunDialogTest();
    EXPECT_EQ(Logged(), c.logged);
    EXPECT_EQ(driver.Dialogs().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonsTest, testing::ValuesIn(kButtonsCases),
                         [](const testing::TestParamInfo<ButtonsCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DialogRunTest, SecondDialogClicksItsDisabledOwner) {
    OwnerWindow owner(kOwnerRect);
    SetForegroundWindow(owner.Handle());
    std::string logWhenSecondShown;
    DialogStamps stamps;
    DialogDriver driver({Press(IDOK), Press(IDOK, true)}, [&](size_t index, const SeenDialog&) {
        if (index == 1) logWhenSecondShown = ReadLog();
    });
    RunDialogTest();
    EXPECT_EQ(Logged(), (Lines{"273", "9999", "273", "3"}));

    std::vector<SeenDialog> dialogs = driver.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    for (const SeenDialog& dialog : dialogs) {
        EXPECT_EQ(dialog.owner, owner.Handle());
        EXPECT_FALSE(dialog.ownerEnabledWhenShown);
        EXPECT_FALSE(dialog.ownerEnabledWhenAnswered);
    }
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));

    // The marker is on file before the second dialog appears, and the pause lies between.
    EXPECT_EQ(AppendedLines(logBefore, logWhenSecondShown), (Lines{"273", "9999"}));
    std::vector<DialogStamps::Stamp> made = stamps.Dialogs();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].hwnd, dialogs[0].hwnd);
    EXPECT_EQ(made[1].hwnd, dialogs[1].hwnd);
    ASSERT_NE(made[0].destroyedAt, 0u);
    DWORD pause = made[1].createdAt - made[0].destroyedAt;
    ExpectASecond("the pause from dialog 102's end to dialog 103's creation", pause);

    // Move, press, release and move back, at the points the dialog's and owner's rectangles
    // give.
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    INPUT expected[kClickInputCount];
    ASSERT_TRUE(ComputeClickInput(desktop, dialogs[1].rect, &dialogs[1].ownerRect, expected));
    std::vector<InjectedMouseEvent> events = driver.InjectedEvents();
    ASSERT_EQ(events.size(), 4u);
    const WPARAM kMessages[kClickInputCount] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                                WM_MOUSEMOVE};
    // The dialog's timer fires a second after the dialog was made.
    DWORD clickDelay = events[0].time - made[1].createdAt;
    ExpectASecond("the click after dialog 103's creation", clickDelay);
    for (int i = 0; i < kClickInputCount; ++i) {
        SCOPED_TRACE(testing::Message() << "event " << i);
        EXPECT_EQ(events[i].message, kMessages[i]);
        ExpectAtPixel(events[i].pt, expected[i].mi.dx, expected[i].mi.dy, desktop);
    }
    // The click lands on the owner beside the dialog, which refuses it while disabled.
    POINT click = events[1].pt;
    EXPECT_TRUE(PtInRect(&dialogs[1].ownerRect, click));
    EXPECT_FALSE(PtInRect(&dialogs[1].rect, click));
    EXPECT_EQ(owner.RefusedPresses(), 1);
    EXPECT_EQ(owner.Presses(), 0);
    std::printf(
        "first dialog at (%ld, %ld, %ld, %ld), second at (%ld, %ld, %ld, %ld); click at "
        "(%ld, %ld) after %lu ms, back to (%ld, %ld); pause %lu ms; run %lu ms\n",
        dialogs[0].rect.left, dialogs[0].rect.top, dialogs[0].rect.right, dialogs[0].rect.bottom,
        dialogs[1].rect.left, dialogs[1].rect.top, dialogs[1].rect.right, dialogs[1].rect.bottom,
        click.x, click.y, clickDelay, events[3].pt.x, events[3].pt.y, pause, runMs);
}

TEST_F(DialogRunTest, OtherControlIdsAreLoggedAndLeaveTheDialogsOpen) {
    OwnerWindow owner(kOwnerRect);
    SetForegroundWindow(owner.Handle());
    DialogAnswer first = Press(IDOK);
    first.commandsFirst = {5};
    DialogAnswer second = Press(IDCANCEL, true);
    second.commandsFirst = {5};
    DialogDriver driver({first, second});
    RunDialogTest();
    EXPECT_EQ(Logged(), (Lines{"273", "273", "9999", "273", "273", "4"}));
    std::vector<SeenDialog> dialogs = driver.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(dialogs[0].openAfterCommands);
    EXPECT_TRUE(dialogs[1].openAfterCommands);
}

TEST_F(DialogRunTest, BothDialogsKeepTheOwnerReadAtTheStart) {
    OwnerWindow owner(kOwnerRect);
    OwnerWindow other({200, 100, 700, 500});
    SetForegroundWindow(owner.Handle());
    HWND foregroundMeanwhile = nullptr;
    DialogDriver driver({Press(IDOK), Press(IDOK, true)}, [&](size_t index, const SeenDialog&) {
        if (index != 0) return;
        // Activation of another thread's window takes effect on that
        // thread, through the dialog's message loop.
        SetForegroundWindow(other.Handle());
        for (int wait = 0; wait < 50; ++wait) {
            foregroundMeanwhile = GetForegroundWindow();
            if (foregroundMeanwhile == other.Handle()) break;
            Sleep(10);
        }
    });
    RunDialogTest();
    EXPECT_EQ(foregroundMeanwhile, other.Handle());
    std::vector<SeenDialog> dialogs = driver.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].owner, owner.Handle());
    EXPECT_EQ(dialogs[1].owner, owner.Handle());
    EXPECT_EQ(Logged(), (Lines{"273", "9999", "273", "3"}));
}

TEST_F(DialogRunTest, ClosingTheSecondDialogWithinASecondInjectsNothing) {
    OwnerWindow owner(kOwnerRect);
    SetForegroundWindow(owner.Handle());
    DialogDriver driver({Press(IDOK), Press(IDOK)});
    RunDialogTest();
    EXPECT_EQ(Logged(), (Lines{"273", "9999", "273", "3"}));
    std::vector<SeenDialog> dialogs = DialogsOnceTheLastHasGone(driver);
    ASSERT_EQ(dialogs.size(), 2u);
    ASSERT_NE(dialogs[1].hiddenAt, 0u);
    EXPECT_LT(dialogs[1].hiddenAt - dialogs[1].shownAt, 1000u);
    // Past the moment the dialog's timer would have fired.
    PumpMessagesFor(1500);
    EXPECT_TRUE(driver.InjectedEvents().empty());
    EXPECT_EQ(owner.RefusedPresses() + owner.Presses(), 0);
}

TEST_F(DialogRunTest, WithoutForegroundWindowTheDialogsHaveNoOwnerAndNothingIsClicked) {
    ASSERT_EQ(GetForegroundWindow(), nullptr) << "a window of an earlier test is still in front";
    DialogAnswer second = Press(IDOK);
    second.minOpenMs = 1800;  // past the dialog's timer
    DialogDriver driver({Press(IDOK), second});
    RunDialogTest();
    EXPECT_EQ(Logged(), (Lines{"273", "9999", "273", "3"}));
    std::vector<SeenDialog> dialogs = driver.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].owner, nullptr);
    EXPECT_EQ(dialogs[1].owner, nullptr);
    // Nothing is clicked: the dialog's click is one SendInput of a move, a press, a release and
    // a move back, so it would show as a press. Under load the hook once saw some other event
    // here, flagged as injected; each is named, and only a press or a release fails the case.
    for (const InjectedMouseEvent& event : driver.InjectedEvents()) {
        bool isMove = event.message == WM_MOUSEMOVE;
        EXPECT_TRUE(isMove) << "an injected press or release (message 0x" << std::hex
                            << event.message << std::dec << ") at (" << event.pt.x << ", "
                            << event.pt.y << ")";
        if (isMove) {
            std::printf("an injected move to (%ld, %ld), no click\n", event.pt.x, event.pt.y);
        }
    }
}

// A browser window of another thread in front: the foreground window is the owner, though
// the thread that runs the dialog test has no active window of its own.
TEST_F(DialogRunTest, TheForegroundWindowOfAnotherThreadOwnsBothDialogs) {
    OwnerThread browserThread({kOwnerRect});
    HWND owner = browserThread.Window(0);
    ASSERT_EQ(GetForegroundWindow(), owner);
    DialogDriver driver({Press(IDOK), Press(IDOK, true)});
    RunDialogTest();
    EXPECT_EQ(Logged(), (Lines{"273", "9999", "273", "3"}));
    std::vector<SeenDialog> dialogs = driver.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    for (const SeenDialog& dialog : dialogs) {
        EXPECT_EQ(dialog.owner, owner);
        EXPECT_FALSE(dialog.ownerEnabledWhenShown);
    }
    EXPECT_EQ(driver.InjectedEvents().size(), 4u);
}

// Another window comes to the front while the test pauses between the dialogs (its thread
// keeps running while the test's thread sleeps): the second dialog still gets the owner read
// at the start.
TEST_F(DialogRunTest, ForegroundMovedDuringThePauseLeavesTheSecondDialogWithTheFirstOwner) {
    OwnerThread browserThread({kOwnerRect, {200, 100, 700, 500}});
    HWND owner = browserThread.Window(0);
    ASSERT_EQ(GetForegroundWindow(), owner);
    bool moved = false;
    DWORD movedAt = 0;
    LogWatch watch([&](const std::string& line) {
        if (line != "9999") return;
        moved = browserThread.BringToFront(1);
        movedAt = GetTickCount();
    });
    DialogDriver driver({Press(IDOK), Press(IDOK, true)});
    RunDialogTest();
    std::vector<SeenDialog> dialogs = driver.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    ASSERT_TRUE(moved) << "the other window did not come to the front";
    EXPECT_LT(static_cast<LONG>(movedAt - dialogs[1].shownAt), 0)
        << "moved only after dialog 103 was up";
    EXPECT_EQ(dialogs[0].owner, owner);
    EXPECT_EQ(dialogs[1].owner, owner);
    EXPECT_EQ(Logged(), (Lines{"273", "9999", "273", "3"}));
}

// The log read while the pause is still on: 9999 is written as soon as dialog 102 has gone,
// not after the second's pause.
TEST_F(DialogRunTest, TheMarkerIsOnFileAsSoonAsTheFirstDialogHasClosed) {
    OwnerWindow owner(kOwnerRect);
    SetForegroundWindow(owner.Handle());
    LogWatch watch;
    DialogDriver driver({Press(IDOK), Press(IDOK, true)});
    RunDialogTest();
    std::vector<SeenDialog> dialogs = driver.Dialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    ASSERT_NE(dialogs[0].hiddenAt, 0u);
    std::vector<LogWatch::Line> lines = watch.Lines();
    ASSERT_GE(lines.size(), 2u);
    ASSERT_EQ(lines[1].text, "9999");
    // Well within the one-second pause; the watch reads the file every few milliseconds.
    LONG markerAfterClose = static_cast<LONG>(lines[1].seenAt - dialogs[0].hiddenAt);
    EXPECT_LT(markerAfterClose, 500)
        << "9999 appeared " << markerAfterClose << " ms after dialog 102 closed";
}

// A module without the templates: neither dialog can be made. The marker and the pause still
// come, and the second dialog's failure value is logged as it comes.
TEST_F(DialogRunTest, MissingTemplatesLogTheFailureValue) {
    OwnerWindow owner(kOwnerRect);
    SetForegroundWindow(owner.Handle());
    gModuleHandle = GetModuleHandleA("kernel32.dll");
    DialogDriver driver({});
    RunDialogTest();
    EXPECT_EQ(Logged(), (Lines{"9999", "-1"}));
    // Timed on the thread that pauses.
    ExpectASecond("the run without dialogs", runMs);
    EXPECT_TRUE(driver.Dialogs().empty());
}

}  // namespace
