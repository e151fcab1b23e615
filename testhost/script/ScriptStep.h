#pragma once
#include <string>
#include <utility>
#include <vector>

// One script step of a run as the command line gives it: what the page's script does to the
// plug-in's scriptable object, with the values it passes.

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

struct ScriptStep {
    ScriptStep() = default;
    ScriptStep(StepKind kindIn, std::string nameIn) : kind(kindIn), name(std::move(nameIn)) {}

    StepKind kind = StepKind::Call;
    std::string name;                    // the method or property name
    std::vector<ScriptValue> arguments;  // Call's
    bool argumentList = false;           // Call was written with its parentheses
    ScriptValue value;                   // Set's
};
