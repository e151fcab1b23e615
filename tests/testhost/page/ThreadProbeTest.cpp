// The probe of the browser window's thread: the stall figures worked out from its waits, and
// the probe on a real thread that stops dispatching for a while and then dispatches again.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "testhost/base/MessageWindow.h"
#include "testhost/base/Owned.h"
#include "testhost/page/ThreadProbe.h"

namespace {

TEST(StallDuringTest, OverlapsTheWaitsWithTheStretch) {
    const DWORD kFrom = 1000;
    const DWORD kTo = 2000;
    struct {
        const char* what;
        std::vector<ProbeWait> waits;
        long longest;
        long total;
    } const cases[] = {
        {"no waits", {}, 0, 0},
        {"one wait inside", {{1100, 1150}}, 50, 50},
        {"the longest of several, all of them summed",
         {{1100, 1110}, {1200, 1500}, {1600, 1640}},
         300,
         350},
        {"a wait before the stretch does not count", {{500, 900}}, 0, 0},
        {"a wait after the stretch does not count", {{2100, 2300}}, 0, 0},
        {"a wait begun before counts from the start", {{800, 1300}}, 300, 300},
        {"a wait ended after counts to the end", {{1900, 2500}}, 100, 100},
        {"a wait still open counts to the end", {{1400, 0}}, 600, 600},
        {"a wait covering the whole stretch", {{900, 2100}}, 1000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Stall stall = StallDuring(c.waits, kFrom, kTo);
        EXPECT_EQ(c.longest, stall.longestMs);
        EXPECT_EQ(c.total, stall.totalMs);
    }
}

TEST(StallDuringTest, WorksAcrossTheTickCounterWrapping) {
    const DWORD kFrom = 0xFFFFFF00;  // 256 ms before the counter wraps
    std::vector<ProbeWait> waits = {{0xFFFFFF80, 0x80}};
    Stall stall = StallDuring(waits, kFrom, 0x100);
    EXPECT_EQ(256, stall.longestMs);
    EXPECT_EQ(256, stall.totalMs);
}

// A window that answers the probe, as the browser window does, except for the probe
// numbered gDroppedProbe, which is taken off the queue and never answered, as a dialog's
// loop may drop a message.
WPARAM gDroppedProbe = 0;

LRESULT CALLBACK AnsweringProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ThreadProbe::kProbeMessage) {
        if (wParam == gDroppedProbe) return 0;
        MessageWindowOwner<ThreadProbe>(hwnd)->Answer(wParam);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class ProbedWindowTest : public testing::Test {
protected:
    void SetUp() override {
        window = CreateMessageWindow("ProbedWindowTest", AnsweringProc, &probe);
        ASSERT_TRUE(window);
        hwnd = window.Get();
    }
    void TearDown() override {
        gDroppedProbe = 0;
        probe.Stop();
        window.Reset();
    }

    ThreadProbe probe;
    OwnedUserDataWindow window;
    HWND hwnd = nullptr;
};

TEST_F(ProbedWindowTest, MeasuresAThreadThatStopsDispatchingAndSeesItAnswerAgain) {
    ASSERT_TRUE(probe.Start(hwnd, 0, nullptr));
    ASSERT_EQ(3, probe.AwaitAnswers(3, 2000));
    DWORD stuckFrom = GetTickCount();
    Sleep(400);  // dispatching nothing, as a plug-in's pause on the browser's thread
    DWORD sleepEnd = GetTickCount();
    ASSERT_EQ(3, probe.AwaitAnswers(3, 2000));
    DWORD answeringAgain = GetTickCount();

    std::vector<ProbeWait> waits = probe.Waits();
    Stall stuck = StallDuring(waits, stuckFrom, answeringAgain);
    // The probe waiting as the sleep began went unanswered until the sleep ended: counted from
    // its post, or from the sleep's start for one posted before it. On a loaded machine the
    // probe's own thread may post its first probe of the sleep only some way into it.
    const ProbeWait* pHeld = nullptr;
    for (const ProbeWait& wait : waits) {
        if (wait.answeredTick != 0 && static_cast<LONG>(wait.postedTick - sleepEnd) < 0 &&
            static_cast<LONG>(wait.answeredTick - sleepEnd) >= 0) {
            pHeld = &wait;
            break;
        }
    }
    ASSERT_NE(pHeld, nullptr) << "no probe waited through the sleep";
    DWORD heldFrom =
        static_cast<LONG>(pHeld->postedTick - stuckFrom) > 0 ? pHeld->postedTick : stuckFrom;
    EXPECT_GE(stuck.longestMs, static_cast<long>(sleepEnd - heldFrom));
    EXPECT_LE(stuck.longestMs, stuck.totalMs);
    Stall before = StallDuring(waits, stuckFrom - 200, stuckFrom);
    EXPECT_LT(before.longestMs, 100) << "a dispatching thread answers each probe at once";
}

// On a loaded machine the wineserver may take a post long after it was asked to: the window
// cannot answer a probe before it is in its queue, so that time is no wait of the window's.
TEST_F(ProbedWindowTest, APostTheSystemIsSlowToTakeIsNoWaitOfTheWindow) {
    const DWORD kSlowPostMs = 300;
    probe.SetPost([kSlowPostMs](HWND to, UINT message, WPARAM wParam, LPARAM lParam) {
        Sleep(kSlowPostMs);
        return PostMessageA(to, message, wParam, lParam);
    });
    DWORD start = GetTickCount();
    ASSERT_TRUE(probe.Start(hwnd, 0, nullptr));
    ASSERT_EQ(3, probe.AwaitAnswers(3, 10 * kSlowPostMs));
    Stall stall = StallDuring(probe.Waits(), start, GetTickCount());
    EXPECT_LT(stall.longestMs, 100) << "a dispatching thread answers each probe at once";
}

TEST_F(ProbedWindowTest, ADroppedProbeIsSettledByTheNextAnswer) {
    gDroppedProbe = 3;
    ASSERT_TRUE(probe.Start(hwnd, 0, nullptr));
    EXPECT_EQ(6, probe.AwaitAnswers(6, 2000)) << "the answers stopped at the dropped probe";
    DWORD end = GetTickCount();
    Stall stall = StallDuring(probe.Waits(), end - 2000, end);
    EXPECT_LT(stall.longestMs, 100) << "the dropped probe counted as a stall";
}

// A run cut short while awaiting answers reports those seen so far, not a count of its own.
TEST_F(ProbedWindowTest, TheAnswersAwaitedAreSeenFromOutside) {
    ASSERT_TRUE(probe.Start(hwnd, 0, nullptr));
    EXPECT_EQ(0, probe.AwaitedAnswers()) << "counted before any await";
    ASSERT_EQ(3, probe.AwaitAnswers(3, 2000));
    Sleep(200);  // probes go on being posted, but none is answered without dispatching
    EXPECT_EQ(3, probe.AwaitedAnswers());
}

TEST_F(ProbedWindowTest, CallsOnUnansweredOnceWhenAProbeWaitsBeyondTheLimit) {
    OwnedHandle reported(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    LONG calls = 0;
    DWORD waited = 0;
    ASSERT_TRUE(probe.Start(hwnd, 200, [&](DWORD waitedMs) {
        waited = waitedMs;
        InterlockedIncrement(&calls);
        SetEvent(reported.Get());
    }));
    ASSERT_EQ(1, probe.AwaitAnswers(1, 2000));
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(reported.Get(), 3000))
        << "not reported while this thread dispatched nothing";
    Sleep(300);  // long enough for a second report, which must not come
    probe.Stop();
    EXPECT_EQ(1, calls);
    EXPECT_GT(waited, 200u);
}

TEST_F(ProbedWindowTest, DoesNotCallOnUnansweredWhileTheThreadDispatches) {
    LONG calls = 0;
    ASSERT_TRUE(probe.Start(hwnd, 100, [&](DWORD) { InterlockedIncrement(&calls); }));
    EXPECT_LE(10, probe.AwaitAnswers(10, 3000));
    probe.Stop();
    EXPECT_EQ(0, calls);
}

}  // namespace
