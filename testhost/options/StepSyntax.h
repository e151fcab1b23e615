#pragma once
#include <string>

#include "testhost/record/Settings.h"
#include "testhost/record/StepText.h"

// The text of a script step as the command line gives it, the way page script writes it:
//   --call   NAME  or  NAME(VALUE, ...)
//   --get    NAME
//   --set    NAME=VALUE
// NAME is an identifier of the page's script (letters, digits, '_' and '$', not starting with
// a digit). VALUE is a number (an integer within 32 bits is an int32, any other a double), a
// string in double quotes with JSON's escapes, true, false, null or undefined. Spaces may
// stand between the parts.

// Why a step's text was refused, and the byte offset at which it went wrong.
struct StepSyntaxError {
    std::string reason;
    size_t at = 0;
};

bool ParseCallStep(const std::string& text, ScriptStep& step, StepSyntaxError& error);
bool ParseGetStep(const std::string& text, ScriptStep& step, StepSyntaxError& error);
bool ParseSetStep(const std::string& text, ScriptStep& step, StepSyntaxError& error);

// The usage error for a step's text that option refused: the reason with the character's
// number (from 1), then PointAt's two lines.
std::string StepSyntaxMessage(const std::string& option, const std::string& text,
                              const StepSyntaxError& error);

// The step's text and, below it, a caret under the character at the byte offset `at`, each
// line indented by two spaces: the lines that follow a usage error's reason.
std::string PointAt(const std::string& text, size_t at);
