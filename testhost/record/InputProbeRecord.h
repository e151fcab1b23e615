#pragma once
#include <windows.h>

#include <vector>

// One click of the probe on the page beside the plug-in window: when its press was sent and
// when the page window's thread took it from its queue (0 while it has not).
struct ProbeClick {
    int call = 0;  // the call whose pause it fell in
    DWORD sentTick = 0;
    DWORD receivedTick = 0;
    DWORD pauseEndTick = 0;  // the end of that pause; a click not taken by then waits till then
};

// One move of the focus: onto the plug-in window, then from it to the page, each SetFocus
// call timed on the page window's thread.
struct FocusMove {
    int call = 0;
    bool reachedPlugin = false;  // GetFocus() was the plug-in window after the first call
    DWORD toPluginMs = 0;
    DWORD toPageMs = 0;
    DWORD startTick = 0;  // just before the first SetFocus call
};

// What the input probe (watch/InputProbe.h) did in a run.
struct InputProbeRecord {
    bool on = false;
    DWORD clickEveryMs = 0;  // how often it clicked the page during a pause
    int pauses = 0;
    std::vector<ProbeClick> clicks;
    std::vector<FocusMove> focusMoves;
};
