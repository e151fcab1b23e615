#pragma once
#include <windows.h>

#include "testhost/record/RunRecord.h"

// Whether the page took the click before its pause ended.
bool TakenInPause(const ProbeClick& click);
// A click the page had not taken when its pause ended counts as waiting until then.
long ClickDelayMs(const ProbeClick& click);
// What the input probe found during the call (an InputDelay of record/Judgement.h).
InputDelay CallInputDelay(const RunRecord& run, const CallRecord& call);
