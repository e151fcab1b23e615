#pragma once
#include <string>
#include <utility>
#include <vector>

// The settings of a run that its record keeps: which steps, how the dialogs are answered and
// where the plug-in runs. The command line (options/) gives them.

enum class StepKind {
    Call,         // --call 'NAME(ARGS)': invoke the method NAME on the scriptable object
    CallDefault,  // --call-default: call the scriptable object itself as a function
    HasMethod,    // --has-method NAME
    New,          // --new: construct on the scriptable object
    Get,          // --get NAME: read the property NAME
    Set,          // --set NAME=VALUE: write the property NAME
};

// A value of the page's script as the browser hands it to the plug-in: one variant.
struct ScriptValue {
    enum class Kind { Void, Null, Bool, Int32, Double, String };
    Kind kind = Kind::Void;
    bool boolean = false;
    int int32 = 0;
    double number = 0;
    std::string text;  // UTF-8
};

// One script step of a run as the command line gives it: what the page's script does to the
// plug-in's scriptable object, with the values it passes.
struct ScriptStep {
    ScriptStep() = default;
    ScriptStep(StepKind kindIn, std::string nameIn) : kind(kindIn), name(std::move(nameIn)) {}

    StepKind kind = StepKind::Call;
    std::string name;                    // the method or property name
    std::vector<ScriptValue> arguments;  // Call's
    bool argumentList = false;           // Call was written with its parentheses
    ScriptValue value;                   // Set's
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
    // Why the step could not be done as the page's script asked, which the script would
    // have seen as an error: "the plug-in's object has no method testdlg; ...". Empty when
    // it was done (whatever the plug-in then returned).
    std::string failure;
};
