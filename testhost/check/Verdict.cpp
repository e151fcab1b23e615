#include "testhost/check/Verdict.h"

#include <algorithm>

#include "testhost/record/ExitStatus.h"
#include "testhost/check/Expectation.h"

namespace {

// Only the dialog test writes to the log; without a call of it, nothing was to be judged there.
bool CalledTheDialogTest(const RunRecord& run) {
    return std::any_of(run.observed.calls.begin(), run.observed.calls.end(), IsDialogTestCall);
}

}  // namespace

std::vector<std::string> StepFailures(const RunRecord& run) {
    std::vector<std::string> failures;
    for (const StepRecord& step : run.steps) {
        if (!step.failure.empty()) failures.push_back(step.failure);
    }
    return failures;
}

Verdict JudgeRun(const RunRecord& run, const std::vector<Problem>& problems) {
    if (run.interrupted) return {kExitInterrupted, "interrupted; this is the report so far"};
    // What the limit cut short is not the plug-in's doing; what it saw before is.
    if (!run.runLimitCause.empty() && !problems.empty())
        return {kExitMisbehaved,
                "the plug-in misbehaved, and then " + run.runLimitCause + " ended the run"};
    if (!run.runLimitCause.empty())
        return {kExitRunLimit,
                "ended by " + run.runLimitCause + ", before the plug-in could be judged"};
    std::string plugin = problems.empty() ? "as expected" : "the plug-in misbehaved";
    if (!run.observed.outputFailures.empty())
        return {kExitNotRun, plugin + "; but not every output could be written"};
    if (!problems.empty()) return {kExitMisbehaved, plugin};
    // The page's own mistake: the plug-in was never asked to do it.
    std::vector<std::string> failures = StepFailures(run);
    if (!failures.empty())
        return {kExitPageFailed, "as expected, but the page's script failed: " + failures.front()};
    if (!run.logUnwritable.empty() && CalledTheDialogTest(run)) {
        return {kExitLogUnjudged,
                "as expected in everything but the log, which could not be judged: " +
                    run.logUnwritable};
    }
    return {kExitAsExpected, plugin};
}
