// The judge's writing of its outputs under the run limit: it ends when the writing ends, or at
// the deadline with the verdict read by then, or with none when the record was not read yet.
#include <gtest/gtest.h>

#include <windows.h>

#include <cfenv>
#include <string>

#include "testhost/app/ReportWatch.h"
#include "testhost/base/Owned.h"
#include "testhost/record/ExitStatus.h"

namespace {

const DWORD kDeadlineMs = 150;

struct WatchCase {
    const char* name;
    bool writingEnds;  // the writing returns at once, or waits to be let go
    bool verdictRead;  // it heard the verdict (status 1) before it waits
    bool cut;          // expected: the deadline came first
    int status;        // expected
};

const WatchCase kCases[] = {
    {"WritingThatEndsInTimeGivesItsOwnStatus", true, true, false, kExitLogUnjudged},
    {"CutAfterTheRecordWasReadGivesTheVerdict", false, true, true, kExitMisbehaved},
    {"CutBeforeTheRecordWasReadGivesNoVerdict", false, false, true, kExitRunLimit},
};

class ReportWatchTest : public testing::TestWithParam<WatchCase> {};

TEST_P(ReportWatchTest, EndsAsTheWritingOrTheDeadlineSays) {
    const WatchCase& c = GetParam();
    OwnedHandle letGo(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(letGo);
    DWORD awaitedTick = 0;
    {
        ReportWatch watch([&c, &letGo](ReportProgress& progress) {
            if (c.verdictRead) progress.verdict = kExitMisbehaved;
            if (c.writingEnds) return kExitLogUnjudged;
            WaitForSingleObject(letGo.Get(), INFINITE);
            return kExitAsExpected;
        });
        DWORD deadline = GetTickCount() + kDeadlineMs;
        ReportWatch::Outcome outcome = watch.Await(deadline, kExitRunLimit);
        awaitedTick = GetTickCount();
        EXPECT_EQ(outcome.cut, c.cut);
        EXPECT_EQ(outcome.status, c.status);
        // A cut comes no earlier than the deadline, stamped as Await returned.
        if (c.cut) {
            EXPECT_GE(static_cast<LONG>(awaitedTick - deadline), 0);
        }
        SetEvent(letGo.Get());
    }
}

INSTANTIATE_TEST_SUITE_P(Writing, ReportWatchTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WatchCase>& info) {
                             return std::string(info.param.name);
                         });

// The writing draws the timeline in floating point on a thread of its own, which computes as
// the thread that made the watch does, so that the picture is the one --report-from draws.
TEST(ReportWatchDetailTest, WritingComputesAsTheThreadThatMadeTheWatch) {
    int before = std::fegetround();
    ASSERT_EQ(std::fesetround(FE_DOWNWARD), 0);
    int seen = -1;
    {
        ReportWatch watch([&seen](ReportProgress&) {
            seen = std::fegetround();
            return kExitAsExpected;
        });
        EXPECT_FALSE(watch.Await(GetTickCount() + 10000, kExitRunLimit).cut);
    }
    std::fesetround(before);
    EXPECT_EQ(seen, FE_DOWNWARD);
}

}  // namespace
