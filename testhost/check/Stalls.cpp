#include "testhost/check/Stalls.h"
#include "testhost/page/ThreadProbe.h"

namespace {

const int kAnswersAfterCalls = 3;

}  // namespace

Stall CallStall(const RunRecord& run, const CallRecord& call) {
    // A call that did not return has no end tick to use.
    return StallDuring(run.probeWaits, call.startTick,
                       call.returned ? call.endTick : run.probeEndTick);
}

Stall AfterCallsStall(const RunRecord& run) {
    return StallDuring(run.probeWaits, run.afterCallsStartTick, run.afterCallsEndTick);
}

int AnswersWantedAfterCalls() {
    return kAnswersAfterCalls;
}

bool AnsweredAfterCalls(const RunRecord& run) {
    return run.probesAnsweredAfterCalls >= kAnswersAfterCalls;
}

bool AfterCallsSeen(const RunRecord& run) {
    bool cutShort = run.interrupted || !run.runLimitCause.empty();
    return !cutShort || run.afterCallsStartTick != 0;
}
