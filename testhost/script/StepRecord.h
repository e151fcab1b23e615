#pragma once
#include <string>

#include "testhost/options/RunSettings.h"

// One script step as it ran.
struct StepRecord {
    ScriptStep step;
    bool ran = false;     // false when there was no scriptable object to run it on
    bool result = false;  // the boolean the browser function returned
    std::string resultText;
    int call = 0;  // its number among the observed calls, for calls of methods
};
