// The input probe's figures per call, worked out from its clicks and focus moves.
#include <gtest/gtest.h>

#include <vector>

#include "testhost/check/InputDelays.h"

namespace {

// Each click is its call, the tick it was posted, the tick the page took it (0 for never) and the
// tick the pause ended. The wait runs from the post to whichever came first, the taking or the
// pause's end: 2500 against 1900 gives 1900 - 1000 = 900. In the wrapping case 0x40 - 0xFFFFFF00
// is 0x140 in 32-bit unsigned arithmetic, so the ticks must be subtracted as unsigned.
TEST(InputDelaysTest, CountsEachClickUntilThePageTookItOrThePauseEnded) {
    struct {
        const char* what;
        std::vector<ProbeClick> clicks;
        int count;
        long longest;
        long total;
    } const cases[] = {
        {"no clicks", {}, 0, 0, 0},
        {"taken within the pause", {{1, 1000, 1004, 2000}, {1, 1050, 1350, 2000}}, 2, 300, 304},
        {"not taken: waits until the pause ended", {{1, 1000, 0, 1900}}, 1, 900, 900},
        {"taken after the pause ended: waits until it ended", {{1, 1000, 2500, 1900}}, 1, 900, 900},
        {"another call's clicks do not count",
         {{2, 1000, 1900, 2000}, {1, 1000, 1010, 2000}},
         1,
         10,
         10},
        {"across the tick counter wrapping", {{1, 0xFFFFFF00, 0x40, 0x100}}, 1, 0x140, 0x140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunRecord run;
        run.inputProbe.on = true;
        run.inputProbe.clicks = c.clicks;
        CallRecord call;
        // The number ties the clicks to the call: the click of call 2, which waited 900, must not
        // raise the longest of 10.
        call.number = 1;
        InputDelay delay = CallInputDelay(run, call);
        EXPECT_EQ(c.count, delay.clicks);
        EXPECT_EQ(c.longest, delay.longestMs);
        EXPECT_EQ(c.total, delay.totalMs);
    }
}

TEST(InputDelaysTest, KeepsBothCallsOfAFocusMoveApart) {
    RunRecord run;
    // The move of call 2 carries the largest figures, so any leak between calls would show as
    // 5000. The second move did not reach the plug-in, yet it counts as a move and supplies the 40
    // on the way back.
    run.inputProbe.focusMoves = {{1, true, 950, 1}, {1, false, 3, 40}, {2, true, 5000, 5000}};
    CallRecord call;
    call.number = 1;
    InputDelay delay = CallInputDelay(run, call);
    EXPECT_EQ(2, delay.focusMoves);
    EXPECT_EQ(1, delay.focusReachedPlugin);
    EXPECT_EQ(950, delay.focusToPluginLongestMs);
    EXPECT_EQ(40, delay.focusToPageLongestMs);
    EXPECT_EQ(950, delay.focusLongestMs);
}

// A move blocks the page's thread at either of its two SetFocus calls: the longest block is
// the longest of either.
TEST(InputDelaysTest, TheLongestFocusBlockIsEitherCallOfAMove) {
    struct {
        const char* what;
        std::vector<FocusMove> moves;
        long longest;
    } const cases[] = {
        {"onto the plug-in window", {{1, true, 950, 1}, {1, true, 3, 40}}, 950},
        {"back to the page", {{1, true, 10, 700}, {1, true, 30, 2}}, 700},
    };
    // All four figures of a case compete: in the second case 700 is the first move's way back,
    // ahead of 10, 30 and 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunRecord run;
        run.inputProbe.focusMoves = c.moves;
        CallRecord call;
        call.number = 1;
        EXPECT_EQ(c.longest, CallInputDelay(run, call).focusLongestMs);
    }
}

}  // namespace
