#include "testhost/check/Verdict.h"

#include "testhost/check/ExitStatus.h"

Verdict JudgeRun(const RunRecord& run, const std::vector<std::string>& problems) {
    if (run.interrupted) return {kExitInterrupted, "interrupted; this is the report so far"};
    std::string plugin = problems.empty() ? "as expected" : "the plug-in misbehaved";
    if (!run.observed.outputFailures.empty()) return {kExitNotRun, plugin + "; but not every output could be written"};
    if (!problems.empty()) return {kExitMisbehaved, plugin};
    if (!run.logUnwritable.empty()) {
        return {kExitLogUnjudged, "as expected in everything but the log, which could not be judged: " + run.logUnwritable};
    }
    return {kExitAsExpected, plugin};
}
