#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "testhost/app/Observations.h"
#include "testhost/app/Options.h"
#include "testhost/app/PluginFinder.h"
#include "testhost/app/WindowNames.h"

// One script step as it ran.
struct StepRecord {
    ScriptStep step;
    bool ran = false;     // false when there was no scriptable object to run it on
    bool result = false;  // the boolean the browser function returned
    std::string resultText;
    int call = 0;         // its number among the observed calls, for calls of methods
};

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

    std::vector<std::string> problems;  // found while running; the checks add theirs
};
