// How a run ends: the exit status and result line for each kind of outcome, and which wins
// when several apply.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "testhost/check/ExitStatus.h"
#include "testhost/check/Verdict.h"

namespace {

using Problems = std::vector<std::string>;

// Each row fills a RunRecord and a list of problems, hands both to JudgeRun, and compares the exit
// status and the result line it returns. The rows also fix the order of precedence: an
// interruption hides everything else, then comes output that could not be written, then
// misbehaviour, and last a log that could not be judged. A failed output keeps the verdict in its
// line but replaces the status, so "the plug-in misbehaved; but ..." ends with kExitNotRun.
TEST(VerdictTest, EachOutcomeHasItsStatusAndTheStrongestWins) {
    struct {
        const char* name;
        bool interrupted;
        const char* outputFailure;
        const char* logUnwritable;
        Problems problems;
        int status;
        const char* result;
    } const cases[] = {
        {"AsExpected", false, "", "", {}, kExitAsExpected, "as expected"},
        {"Misbehaved", false, "", "", {"p"}, kExitMisbehaved, "the plug-in misbehaved"},
        {"LogUnwritable", false, "", "it is a directory", {}, kExitLogUnjudged,
         "as expected in everything but the log, which could not be judged: it is a directory"},
        {"LogUnwritableAndMisbehaved", false, "", "it is a directory", {"p"}, kExitMisbehaved,
         "the plug-in misbehaved"},
        {"OutputNotWritten", false, "x", "", {}, kExitNotRun, "as expected; but not every output could be written"},
        {"OutputNotWrittenAndMisbehaved", false, "x", "", {"p"}, kExitNotRun,
         "the plug-in misbehaved; but not every output could be written"},
        {"Interrupted", true, "x", "it is a directory", {"p"}, kExitInterrupted, "interrupted; this is the report so far"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecord run;
        run.interrupted = c.interrupted;
        // An empty text in the table means no failure. Pushing it anyway would leave one empty
        // entry where the list should be empty.
        if (*c.outputFailure != '\0') run.observed.outputFailures.push_back(c.outputFailure);
        run.logUnwritable = c.logUnwritable;
        Verdict verdict = JudgeRun(run, c.problems);
        EXPECT_EQ(c.status, verdict.exitStatus);
        EXPECT_EQ(c.result, verdict.result);
    }
}

}  // namespace
