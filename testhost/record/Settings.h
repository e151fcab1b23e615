#pragma once
#include <string>

// The settings of a run that its record keeps: which steps, how the dialogs are answered and
// where the plug-in runs. The command line (options/) gives them.

enum class StepKind {
    Call,         // --call NAME: invoke the method NAME on the scriptable object
    CallDefault,  // --call-default: call the scriptable object itself as a function
    HasMethod,    // --has-method NAME
    New,          // --new: construct on the scriptable object
};

struct ScriptStep {
    StepKind kind;
    std::string name;  // the method name for Call and HasMethod
};

// How the dialogs of each dialog test are answered. IDOK (1) or IDCANCEL (2) per dialog.
struct DialogAnswers {
    bool manual = false;  // leave them to a person
    int first = 1;        // dialog 102
    int second = 1;       // dialog 103
};

// Where the plug-in runs: in the browser's own process, or in a plug-in process of its own
// (pluginhost.exe) as multi-process browsers ran it.
enum class ProcessModel { In, Out };

// One script step as it ran.
struct StepRecord {
    ScriptStep step;
    bool ran = false;     // false when there was no scriptable object to run it on
    bool result = false;  // the boolean the browser function returned
    std::string resultText;
    int call = 0;  // its number among the observed calls, for calls of methods
};
