// The input probe on a page window of the test's own, whose child window belongs to another
// process (SleepingChild.exe), as the plug-in window of a plug-in process does: while that
// process's thread sleeps, the page gets the probe's clicks late and the focus move away from
// the child blocks; while it dispatches, both are quick. The figures are stamped by the probe
// where the events happen, so a loaded machine moves both the same way.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <ostream>
#include <string>

#include "testhost/base/Owned.h"
#include "testhost/base/StoppableThread.h"
#include "testhost/watch/InputProbe.h"

namespace {

// The child process's thread is quiet this long; the probe's pause lies inside it.
const DWORD kQuietMs = 1500;
const DWORD kPauseMs = 900;
// A quiet run stays well below it, one with a sleeping child well above.
const long kBoundMs = 300;

LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

struct PageWindow {
    OwnedWindow window;
    PageWindow() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = PageProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        windowClass.lpszClassName = "TessavokProbedPage";
        RegisterClassA(&windowClass);
        window.Reset(CreateWindowExA(0, windowClass.lpszClassName, "probed page",
                                     WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400, nullptr,
                                     nullptr, windowClass.hInstance, nullptr));
        if (window) SetForegroundWindow(window.Get());
    }
};

struct ProbeResult {
    bool ran = false;
    InputProbeRecord record;
};

// Starts the child process in mode (sleep or dispatch), probes one pause inside its quiet
// stretch, and gives what the probe recorded.
ProbeResult ProbeBesideChild(const char* mode) {
    ProbeResult result;
    PageWindow page;
    if (!page.window) return result;
    std::string eventName = "TessavokQuietChild" + std::to_string(GetCurrentProcessId());
    OwnedHandle quiet(CreateEventA(nullptr, TRUE, FALSE, eventName.c_str()));
    std::string commandLine = std::string("\"") + TESSAVOK_SLEEPING_CHILD + "\" " +
                              std::to_string(reinterpret_cast<UINT_PTR>(page.window.Get())) +
                              " 300 50 250 250 " + eventName + " " + mode + " " +
                              std::to_string(kQuietMs);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!quiet || !CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &info)) {
        return result;
    }
    OwnedHandle process(info.hProcess);
    OwnedHandle thread(info.hThread);

    std::atomic<int> pauseCall{0};
    InputProbe probe;
    EXPECT_TRUE(probe.Start(page.window.Get(), [&pauseCall]() { return pauseCall.load(); }));
    bool quietBegan = PumpMessagesUntil(
        [&quiet]() { return WaitForSingleObject(quiet.Get(), 0) == WAIT_OBJECT_0; }, 20000);
    EXPECT_TRUE(quietBegan) << "the child process did not make its window";
    if (quietBegan) {
        pauseCall = 1;
        PumpMessagesUntil([]() { return false; }, kPauseMs);
        pauseCall = 0;
        // Until the child has woken, so that every click can arrive.
        PumpMessagesUntil([]() { return false; }, kQuietMs);
        result.ran = true;
    }
    probe.Stop();
    result.record = probe.Record();
    page.window.Reset();
    if (WaitForSingleObject(process.Get(), 10000) != WAIT_OBJECT_0)
        TerminateProcess(process.Get(), 1);
    return result;
}

long LongestDelay(const InputProbeRecord& record) {
    long longest = 0;
    for (const ProbeClick& click : record.clicks) {
        DWORD until = click.receivedTick != 0 ? click.receivedTick : click.pauseEndTick;
        long ms = static_cast<long>(until - click.sentTick);
        if (ms > longest) longest = ms;
    }
    return longest;
}

TEST(InputProbeTest, SeesTheInputOfAPageHeldBackByItsSleepingChild) {
    struct {
        const char* mode;
        bool held;  // the delays and the focus block above kBoundMs, or below
    } const cases[] = {
        {"dispatch", false},
        {"sleep", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ProbeResult result = ProbeBesideChild(c.mode);
        ASSERT_TRUE(result.ran);
        const InputProbeRecord& record = result.record;
        EXPECT_EQ(1, record.pauses);
        // A click every 50 ms through the pause, each of them taken by the page in the end.
        EXPECT_GE(record.clicks.size(), 5u);
        for (const ProbeClick& click : record.clicks) {
            EXPECT_EQ(1, click.call);
            EXPECT_NE(0u, click.receivedTick) << "a click the page never took, sent "
                                              << click.sentTick - record.clicks.front().sentTick
                                              << " ms after the first of " << record.clicks.size();
        }
        long longest = LongestDelay(record);
        if (c.held) {
            EXPECT_GT(longest, kBoundMs);
        } else {
            EXPECT_LT(longest, kBoundMs);
        }
        ASSERT_EQ(1u, record.focusMoves.size());
        const FocusMove& move = record.focusMoves.front();
        EXPECT_TRUE(move.reachedPlugin);
        DWORD block = move.toPluginMs > move.toPageMs ? move.toPluginMs : move.toPageMs;
        if (c.held) {
            EXPECT_GT(static_cast<long>(block), kBoundMs);
        } else {
            EXPECT_LT(static_cast<long>(block), kBoundMs);
        }
    }
}

// The page with its plug-in window on its own thread, as in process: what the page window's
// thread takes from its queue for other windows is not the page's.
LRESULT CALLBACK OwnThreadWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND MakeOwnThreadWindow(const char* className, DWORD exStyle, DWORD style, const RECT& rect,
                         HWND parent) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = OwnThreadWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    return CreateWindowExA(exStyle, className, "", style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                           windowClass.hInstance, nullptr);
}

struct OwnThreadCase {
    const char* name;
    // A window of the page's thread over the whole page, where the probe clicks beside the
    // plug-in window (a dialog, say): the presses are that window's.
    bool covered;
    // The page disabled through the pause, as a dialog it owns leaves it: no person moves the
    // focus in a page that takes no input.
    bool disabled;
    bool pageTakesClicks;
    size_t focusMoves;
};

const OwnThreadCase kOwnThreadCases[] = {
    {"PageOpen", false, false, true, 1},
    {"CoveredByAnotherWindow", true, false, false, 1},
    {"PageDisabled", false, true, false, 0},
};

void PrintTo(const OwnThreadCase& c, std::ostream* pOut) {
    *pOut << c.name;
}

class InputProbeOwnThreadTest : public testing::TestWithParam<OwnThreadCase> {};

TEST_P(InputProbeOwnThreadTest, CountsOnlyThePagesPressesAndMovesTheFocusOnlyWhenItCan) {
    const OwnThreadCase& c = GetParam();
    PageWindow page;
    ASSERT_TRUE(page.window);
    OwnedWindow plugin(MakeOwnThreadWindow("TessavokOwnThreadPlugin", 0, WS_CHILD | WS_VISIBLE,
                                           {300, 50, 550, 300}, page.window.Get()));
    ASSERT_TRUE(plugin);
    RECT pageRect = {};
    GetWindowRect(page.window.Get(), &pageRect);
    OwnedWindow cover;
    if (c.covered) {
        cover.Reset(MakeOwnThreadWindow("TessavokOwnThreadCover", WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                                        WS_POPUP | WS_VISIBLE, pageRect, nullptr));
        ASSERT_TRUE(cover);
    }
    if (c.disabled) EnableWindow(page.window.Get(), FALSE);
    PumpMessagesUntil([]() { return false; }, 200);  // settled

    std::atomic<int> pauseCall{0};
    InputProbe probe;
    ASSERT_TRUE(probe.Start(page.window.Get(), [&pauseCall]() { return pauseCall.load(); }));
    // The pause lasts until the probe has clicked five times: its thread sends them every
    // 50 ms, but on a busy machine it may send only three in half a second.
    pauseCall = 1;
    PumpMessagesUntil([&probe]() { return probe.Record().clicks.size() >= 5; }, 10000);
    pauseCall = 0;
    // Until the last click's press has been taken, where the page takes them; a second for
    // the presses of a page that takes none to come all the same.
    PumpMessagesUntil(
        [&probe, &c]() {
            InputProbeRecord sofar = probe.Record();
            for (const ProbeClick& click : sofar.clicks) {
                if (click.receivedTick == 0) return false;
            }
            return c.pageTakesClicks;
        },
        c.pageTakesClicks ? 10000 : 1000);
    probe.Stop();
    InputProbeRecord record = probe.Record();
    EnableWindow(page.window.Get(), TRUE);

    EXPECT_EQ(1, record.pauses);
    EXPECT_GE(record.clicks.size(), 5u);
    for (const ProbeClick& click : record.clicks) {
        if (c.pageTakesClicks) {
            EXPECT_NE(0u, click.receivedTick) << "a click the page never took";
            EXPECT_GE(static_cast<LONG>(click.receivedTick - click.sentTick), 0)
                << "taken before it was sent: another window's press";
        } else {
            EXPECT_EQ(0u, click.receivedTick) << "another window's press counted as the page's";
        }
    }
    ASSERT_EQ(c.focusMoves, record.focusMoves.size());
    if (c.focusMoves != 0) {
        EXPECT_TRUE(record.focusMoves.front().reachedPlugin);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, InputProbeOwnThreadTest, testing::ValuesIn(kOwnThreadCases),
                         [](const testing::TestParamInfo<OwnThreadCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
