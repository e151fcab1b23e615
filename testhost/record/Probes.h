#pragma once
#include <windows.h>

// A stretch in which a thread left its probes unanswered, from the post of the oldest one
// waiting (or the answer before, if later) to the next answer; answeredTick is 0 while it
// lasts.
struct ProbeWait {
    DWORD postedTick = 0;
    DWORD answeredTick = 0;
};

// How long the browser window's thread did not answer while a stretch of the run went on.
struct Stall {
    long longestMs = 0;  // the longest single wait for an answer
    long totalMs = 0;    // all the waits together
};
