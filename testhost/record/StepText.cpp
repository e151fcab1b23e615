/*
 * Turns a script step and the values it carries into one line of source text. StepName picks the
 * form by the step's kind and has ScriptValueSource write each argument or assigned value, which
 * quotes strings through EscapedString. Each call builds a new string and no state is shared.
 */
#include "testhost/record/StepText.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string EscapedString(const std::string& text) {
    std::string out = "\"";
    // Read as unsigned, or bytes from 0x80 up could be negative, pass the test for control
    // characters and be escaped; as it is, they are copied unchanged.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char code[8];
                std::snprintf(code, sizeof code, "\\u%04X", c);
                out += code;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

}  // namespace

std::string ScriptValueSource(const ScriptValue& value) {
    char number[64];
    switch (value.kind) {
    case ScriptValue::Kind::Void:
        return "undefined";
    case ScriptValue::Kind::Null:
        return "null";
    case ScriptValue::Kind::Bool:
        return value.boolean ? "true" : "false";
    case ScriptValue::Kind::Int32:
        return std::to_string(value.int32);
    case ScriptValue::Kind::Double:
        // The fewest digits that read back as the same double, and always a double's form.
        std::snprintf(number, sizeof number, "%.15g", value.number);
        // 0.1 reads back the same from 15 digits and stays "0.1". The sum 0.1 + 0.2 prints as
        // "0.3", which is another double, so it is printed again as 0.30000000000000004.
        if (std::strtod(number, nullptr) != value.number)
            std::snprintf(number, sizeof number, "%.17g", value.number);
        {
            std::string text = number;
            // Without this 3.0 would print as "3", the form of an Int32. 1e+20 already has its
            // exponent and is left alone.
            if (text.find_first_of(".eE") == std::string::npos) text += ".0";
            return text;
        }
    case ScriptValue::Kind::String:
        return EscapedString(value.text);
    }
    return "undefined";
}

std::string StepName(const ScriptStep& step) {
    switch (step.kind) {
    case StepKind::Call: {
        std::string name = "call " + step.name;
        // A step without an argument list gives "call f", one with an empty list "call f()".
        if (!step.argumentList) return name;
        name += "(";
        for (size_t i = 0; i < step.arguments.size(); ++i)
            name += (i == 0 ? "" : ", ") + ScriptValueSource(step.arguments[i]);
        return name + ")";
    }
    case StepKind::CallDefault:
        return "call-default";
    case StepKind::HasMethod:
        return "has-method " + step.name;
    case StepKind::New:
        return "new";
    case StepKind::Get:
        return "get " + step.name;
    case StepKind::Set:
        return "set " + step.name + "=" + ScriptValueSource(step.value);
    }
    return std::string();
}
