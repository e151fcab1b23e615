#pragma once
#include "testhost/record/RunRecord.h"

// How long the browser window's thread went without answering its probes during a call (a
// call that did not return, until the probe stopped) and after the calls.
Stall CallStall(const RunRecord& run, const CallRecord& call);
Stall AfterCallsStall(const RunRecord& run);

// How many probes the run has answered after the calls, to show the thread dispatching again
// rather than one lucky turn; AnsweredAfterCalls says whether it got them.
int AnswersWantedAfterCalls();
bool AnsweredAfterCalls(const RunRecord& run);
