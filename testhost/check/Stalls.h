#pragma once
#include "testhost/record/RunRecord.h"

// How long the browser window's thread went without answering its probes during a call (a
// call that did not return, until the probe stopped) and after the calls.
Stall CallStall(const RunRecord& run, const CallRecord& call);
Stall AfterCallsStall(const RunRecord& run);

// How many probes the run has answered after the calls, to show the thread dispatching again
// rather than one lucky turn; AnsweredAfterCalls says whether it got them.
int AnswersWantedAfterCalls();
// False when an interrupt or testhost's run limit cut the run short before the stretch after
// the calls began, so nothing is known of it (a plug-in that hung holds the calls instead,
// and its run is seen not answering).
bool AfterCallsSeen(const RunRecord& run);
bool AnsweredAfterCalls(const RunRecord& run);
