#pragma once
#include <string>

#include "testhost/script/ScriptStep.h"

// One script step as it ran.
struct StepRecord {
    ScriptStep step;
    bool ran = false;     // false when there was no scriptable object to run it on
    bool result = false;  // the boolean the browser function returned
    std::string resultText;
    int call = 0;  // its number among the observed calls, for calls of methods
    // Why the step could not be done as the page's script asked, which the script would
    // have seen as an error: "the plug-in's object has no method testdlg; ...". Empty when
    // it was done (whatever the plug-in then returned).
    std::string failure;
};
