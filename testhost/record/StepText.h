#pragma once
#include <string>

#include "testhost/record/Settings.h"

// A step and its values written as the page's script writes them, for the step lines, the
// report and the JSON report; the command line's step syntax (options/StepSyntax.h) reads
// them back.

// A value as the page's script writes it: 1, 2.5, "text" (escaped as JSON), true, null,
// undefined. ParseSetStep reads it back as the same value.
std::string ScriptValueSource(const ScriptValue& value);

// How the step lines and the report name a step: "call NAME", "call NAME(1, \"a\")",
// "call-default", "has-method NAME", "new", "get NAME", "set NAME=1".
std::string StepName(const ScriptStep& step);
