#pragma once
#include <windows.h>

#include "testhost/record/RunRecord.h"

// What the input probe (--input-probe) found during one call: how late the page got the
// probe's clicks, and how long the moves of the focus from the plug-in window to the page
// blocked the page window's thread.
struct InputDelay {
    int clicks = 0;
    long longestMs = 0;  // the longest from a SendInput to the page taking the press
    long totalMs = 0;
    int focusMoves = 0;
    int focusReachedPlugin = 0;  // moves whose first SetFocus put the focus on the plug-in window
    long focusLongestMs = 0;     // the longest single SetFocus call of the moves
    long focusToPluginLongestMs = 0;  // of the calls putting the focus on the plug-in window
    long focusToPageLongestMs = 0;    // of the calls moving it from there to the page
};

// Whether the page took the click before its pause ended.
bool TakenInPause(const ProbeClick& click);
// A click the page had not taken when its pause ended counts as waiting until then.
long ClickDelayMs(const ProbeClick& click);
InputDelay CallInputDelay(const RunRecord& run, const CallRecord& call);
