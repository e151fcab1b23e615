#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "testhost/find/PluginFinder.h"
#include "testhost/options/RunSettings.h"
#include "testhost/page/ThreadProbe.h"
#include "testhost/script/StepRecord.h"
#include "testhost/watch/Names.h"
#include "testhost/watch/Observations.h"

// Everything the report shows about one run.
struct RunRecord {
    FoundPlugin plugin;
    std::string hostArch;
    DialogAnswers answers;
    bool reenter = false;
    DWORD startTick = 0;

    std::string trace;  // the captured standard output, as written
    std::vector<std::string> logLines;
    std::vector<StepRecord> steps;
    ObservedRun observed;
    HostWindows windows;
    RECT screenRect = {};
    RECT browserRect = {};
    RECT pluginRect = {};  // screen coordinates

    // The browser window's thread as its probe found it: every wait for an answer until the
    // probe stopped, and the probes answered in the stretch after the calls.
    std::vector<ProbeWait> probeWaits;
    DWORD probeEndTick = 0;
    DWORD afterCallsStartTick = 0;
    DWORD afterCallsEndTick = 0;
    int probesAnsweredAfterCalls = 0;

    std::vector<std::string> problems;  // found while running; the checks add theirs
};
