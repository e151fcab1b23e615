// How a run ends: the exit status and result line for each kind of outcome, and which wins
// when several apply.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "testhost/record/ExitStatus.h"
#include "testhost/check/Verdict.h"
#include "testhost/options/RunSettings.h"

namespace {

using Problems = std::vector<std::string>;

// The cases fix the order of precedence: an interrupt beats an output that could not be written,
// that beats the plug-in's problems, and those beat a log that could not be judged. An interrupt
// replaces the result line altogether, whereas an output failure keeps the line the run would
// otherwise have had and adds to it, so the plug-in's misbehaviour stays readable although the
// status is kExitNotRun.
TEST(VerdictTest, EachOutcomeHasItsStatusAndTheStrongestWins) {
    struct {
        const char* name;
        bool interrupted;
        const char* outputFailure;
        const char* logUnwritable;
        const char* calledMethod;  // the page's one call, or none
        Problems problems;
        int status;
        const char* result;
    } const cases[] = {
        {"AsExpected", false, "", "", kDialogTestMethod, {}, kExitAsExpected, "as expected"},
        {"Misbehaved",
         false,
         "",
         "",
         kDialogTestMethod,
         {"p"},
         kExitMisbehaved,
         "the plug-in misbehaved"},
        {"LogUnwritable",
         false,
         "",
         "it is a directory",
         kDialogTestMethod,
         {},
         kExitLogUnjudged,
         "as expected in everything but the log, which could not be judged: it is a directory"},
        {"LogUnwritableAndMisbehaved",
         false,
         "",
         "it is a directory",
         kDialogTestMethod,
         {"p"},
         kExitMisbehaved,
         "the plug-in misbehaved"},
        // Without a call of the dialog test nothing was to be written to the log.
        {"LogUnwritableWithoutDialogTest",
         false,
         "",
         "it is a directory",
         nullptr,
         {},
         kExitAsExpected,
         "as expected"},
        // Only the dialog test writes to the log: another call leaves nothing to judge there.
        {"LogUnwritableAfterAnotherCall",
         false,
         "",
         "it is a directory",
         "Other",
         {},
         kExitAsExpected,
         "as expected"},
        {"OutputNotWritten",
         false,
         "x",
         "",
         kDialogTestMethod,
         {},
         kExitNotRun,
         "as expected; but not every output could be written"},
        {"OutputNotWrittenAndMisbehaved",
         false,
         "x",
         "",
         kDialogTestMethod,
         {"p"},
         kExitNotRun,
         "the plug-in misbehaved; but not every output could be written"},
        {"Interrupted",
         true,
         "x",
         "it is a directory",
         kDialogTestMethod,
         {"p"},
         kExitInterrupted,
         "interrupted; this is the report so far"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecord run;
        run.interrupted = c.interrupted;
        // An empty text in the table means no failure, so nothing is added and the list stays
        // empty for those cases.
        if (*c.outputFailure != '\0') run.observed.outputFailures.push_back(c.outputFailure);
        run.logUnwritable = c.logUnwritable;
        // A null method leaves the run without calls. That differs from the case with "Other",
        // where a call exists but is not the dialog test; in both, the unwritable log must not
        // change the status.
        if (c.calledMethod != nullptr) {
            CallRecord call;
            call.method = c.calledMethod;
            run.observed.calls.push_back(call);
        }
        // The problems are handed to JudgeRun beside the run and not looked for in it, so a
        // placeholder text is enough. The result line says only that the plug-in misbehaved and
        // does not quote it.
        std::vector<Problem> problems;
        for (const std::string& text : c.problems)
            problems.push_back(Problem::Said(ProblemKind::Call, text));
        Verdict verdict = JudgeRun(run, problems);
        EXPECT_EQ(c.status, verdict.exitStatus);
        EXPECT_EQ(c.result, verdict.result);
    }
}

// A step the page's script could not do (a method the object lacks) is the page's failure:
// its own status, outranked by any problem of the plug-in's and by what outranks those.
TEST(VerdictTest, AFailedStepIsThePagesAndOutrankedByThePlugins) {
    // Shared by the failed step, the expected result lines and the expected list of failures, so
    // the text must pass through unchanged.
    const std::string kNoMethod =
        "the plug-in's object has no method testdlg; the page's script would get a TypeError";
    // The second case shows that the page's failure also outranks an unjudged log: the status is
    // kExitPageFailed and the line does not mention the log.
    struct {
        const char* name;
        Problems problems;
        const char* logUnwritable;
        bool interrupted;
        int status;
        std::string result;
    } const cases[] = {
        {"alone",
         {},
         "",
         false,
         kExitPageFailed,
         "as expected, but the page's script failed: " + kNoMethod},
        {"over a log not judged",
         {},
         "it is a directory",
         false,
         kExitPageFailed,
         "as expected, but the page's script failed: " + kNoMethod},
        {"under a problem", {"p"}, "", false, kExitMisbehaved, "the plug-in misbehaved"},
        {"under an interrupt",
         {},
         "",
         true,
         kExitInterrupted,
         "interrupted; this is the report so far"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecord run;
        CallRecord call;
        // The dialog test has to be called here, or the unwritable log would not matter and the
        // second case would prove nothing about the order of the two.
        call.method = kDialogTestMethod;
        run.observed.calls.push_back(call);
        run.logUnwritable = c.logUnwritable;
        run.interrupted = c.interrupted;
        // A step that ran without a failure goes before the failed one, so that the check below
        // shows it is passed over and adds no empty entry.
        StepRecord done;
        done.ran = true;
        StepRecord failed;
        failed.ran = true;
        failed.failure = kNoMethod;
        run.steps = {done, failed};
        std::vector<Problem> problems;
        for (const std::string& text : c.problems)
            problems.push_back(Problem::Said(ProblemKind::Call, text));
        // The step's failure reaches the verdict through run.steps alone; the problems passed in
        // hold only what is put down to the plug-in.
        Verdict verdict = JudgeRun(run, problems);
        EXPECT_EQ(c.status, verdict.exitStatus);
        EXPECT_EQ(c.result, verdict.result);
        // Checked in every case, including those where a problem or an interrupt decides the
        // verdict: the failure is still listed when the result line leaves it out.
        EXPECT_EQ(std::vector<std::string>{kNoMethod}, StepFailures(run));
    }
}

}  // namespace
