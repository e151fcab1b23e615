#include "testhost/report/ProblemMoments.h"

#include "testhost/watch/LogFile.h"
#include "testhost/watch/Names.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

// When the run stopped looking: the end of the calls, or of the probe if they never ended.
DWORD EndOfCalls(const RunRecord& run) {
    return run.afterCallsStartTick != 0 ? run.afterCallsStartTick : run.probeEndTick;
}

// A problem naming a dialog is about its owner while it was open (seen when it was shown)
// or about how it ended (seen when it closed).
DWORD DialogMoment(const RunRecord& run, const std::string& problem) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    for (const DialogRecord& dialog : dialogs) {
        if (!Has(problem, NameWindow(dialog.hwnd, run.windows, dialogs))) continue;
        bool aboutTheEnd = Has(problem, "enabled again") || Has(problem, "did not close") ||
                           Has(problem, "still open");
        if (!aboutTheEnd) return dialog.shownTick;
        return dialog.closedTick != 0 ? dialog.closedTick : EndOfCalls(run);
    }
    return 0;
}

// "call K of METHOD" (the checks) or "call K METHOD" (the ends): seen as it returned.
DWORD CallMoment(const RunRecord& run, const std::string& problem) {
    for (const CallRecord& call : run.observed.calls) {
        std::string checked = "call " + std::to_string(call.number) + " of " + call.method;
        if (!Has(problem, checked) && !Has(problem, CallName(call))) continue;
        return call.returned ? call.endTick : EndOfCalls(run);
    }
    return 0;
}

// The log is judged on its last line.
DWORD LogMoment(const RunRecord& run, const std::string& problem) {
    if (!Has(problem, std::string(kEventLogPath) + " got")) return 0;
    for (auto tick = run.logLineTicks.rbegin(); tick != run.logLineTicks.rend(); ++tick) {
        if (*tick != 0) return *tick;
    }
    return 0;
}

}  // namespace

std::vector<DWORD> ProblemTicks(const RunRecord& run, const std::vector<std::string>& problems) {
    std::string processEnd = DescribePluginProcessEnd(run.pluginEnd, run.hangTimeoutSeconds);
    std::vector<DWORD> ticks;
    for (size_t i = 0; i < problems.size(); ++i) {
        const std::string& problem = problems[i];
        DWORD tick = 0;
        if (i == 0 && run.earlyEndTick != 0) {
            tick = run.earlyEndTick;  // the early end puts its cause first
        } else if (!processEnd.empty() && problem == processEnd) {
            tick = run.pluginEnd.tick;
        } else {
            tick = DialogMoment(run, problem);
            if (tick == 0) tick = LogMoment(run, problem);
            if (tick == 0) tick = CallMoment(run, problem);
        }
        ticks.push_back(tick != 0 ? tick : EndOfCalls(run));
    }
    return ticks;
}
