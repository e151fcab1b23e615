// The timer-queue timers a module makes through its import table, kept until it deletes them:
// this test program's own import table stands for the plug-in's.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "testhost/load/TimerWatch.h"

namespace {

VOID CALLBACK Nothing(PVOID, BOOLEAN) {}

const char kProgram[] = "testhost_tests.exe";

struct TimerCase {
    const char* name;
    DWORD dueMs;
    DWORD periodMs;
    bool deleted;      // deleted before the watch is asked
    bool stillToFire;  // named by the watch
};

const TimerCase kTimerCases[] = {
    {"PeriodicNeverDeleted", 60000, 60000, false, true},
    {"DueLaterNeverDeleted", 60000, 0, false, true},
    {"PeriodicDeleted", 60000, 60000, true, false},
    {"DueLaterDeleted", 60000, 0, true, false},
    // Fired once and done: a handle not freed, but nothing will run where the module was.
    {"OnceAndDue", 0, 0, false, false},
};

class TimerWatchTest : public testing::TestWithParam<TimerCase> {};

TEST_P(TimerWatchTest, NamesTheTimersThatWouldStillFire) {
    const TimerCase& tested = GetParam();
    HMODULE hProgram = GetModuleHandleW(nullptr);
    TimerWatch watch;
    watch.Watch(hProgram, RangeOf(hProgram), kProgram);
    HANDLE hTimer = nullptr;
    ASSERT_TRUE(CreateTimerQueueTimer(&hTimer, nullptr, Nothing, nullptr, tested.dueMs,
                                      tested.periodMs, WT_EXECUTEDEFAULT));
    if (tested.deleted) {
        EXPECT_TRUE(DeleteTimerQueueTimer(nullptr, hTimer, INVALID_HANDLE_VALUE));
    }
    std::vector<TimerRecord> left = watch.StillToFire();
    watch.Restore();
    if (!tested.deleted) DeleteTimerQueueTimer(nullptr, hTimer, INVALID_HANDLE_VALUE);
    ASSERT_EQ(left.size(), tested.stillToFire ? 1u : 0u);
    if (left.empty()) return;
    EXPECT_EQ(left[0].callback.rfind(std::string(kProgram) + "+0x", 0), 0u) << left[0].callback;
    EXPECT_EQ(left[0].dueMs, tested.dueMs);
    EXPECT_EQ(left[0].periodMs, tested.periodMs);
}

INSTANTIATE_TEST_SUITE_P(Timers, TimerWatchTest, testing::ValuesIn(kTimerCases),
                         [](const testing::TestParamInfo<TimerCase>& info) {
                             return std::string(info.param.name);
                         });

// Once restored, the module's calls reach the system alone.
TEST(TimerWatchTest, RestoredImportsAreNotWatched) {
    HMODULE hProgram = GetModuleHandleW(nullptr);
    TimerWatch watch;
    watch.Watch(hProgram, RangeOf(hProgram), kProgram);
    watch.Restore();
    HANDLE hTimer = nullptr;
    ASSERT_TRUE(
        CreateTimerQueueTimer(&hTimer, nullptr, Nothing, nullptr, 60000, 60000, WT_EXECUTEDEFAULT));
    EXPECT_TRUE(watch.StillToFire().empty());
    DeleteTimerQueueTimer(nullptr, hTimer, INVALID_HANDLE_VALUE);
}

}  // namespace
