#include "testhost/report/JsonWriter.h"

#include <cstdio>

#include "testhost/base/Utf8.h"

// A byte that is not part of well-formed UTF-8 is written as the escape of the lone low
// surrogate U+DC00 + byte (U+DC80..U+DCFF), as Python's "surrogateescape" does, so that the
// text stays valid JSON and the bytes can be had back exactly. No well-formed UTF-8 encodes a
// surrogate, so the escape cannot be mistaken for a character the plug-in sent.
std::string JsonQuote(const std::string& value) {
    std::string quoted = EscapeEachByte(value, [](unsigned char c, bool stray, std::string& out) {
        char escape[8];
        if (stray) {
            std::snprintf(escape, sizeof escape, "\\u%04x", 0xDC00 + c);
            out += escape;
            return;
        }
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
            if (c < 0x20) {
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    });
    return "\"" + quoted + "\"";
}

void JsonWriter::BeforeValue() {
    if (afterName) {
        afterName = false;
        return;
    }
    if (!firstInLevel.empty()) {
        if (!firstInLevel.back()) text += ",";
        firstInLevel.back() = false;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    text += "{";
    firstInLevel.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    firstInLevel.pop_back();
    text += "}";
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    text += "[";
    firstInLevel.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    firstInLevel.pop_back();
    text += "]";
    return *this;
}

JsonWriter& JsonWriter::Name(const std::string& name) {
    BeforeValue();
    text += JsonQuote(name) + ":";
    afterName = true;
    return *this;
}

JsonWriter& JsonWriter::String(const std::string& value) {
    BeforeValue();
    text += JsonQuote(value);
    return *this;
}

JsonWriter& JsonWriter::Number(long long value) {
    BeforeValue();
    text += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    text += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    text += "null";
    return *this;
}

JsonWriter& JsonWriter::Rect(const RECT& rect) {
    BeginArray();
    Number(rect.left).Number(rect.top).Number(rect.right).Number(rect.bottom);
    return EndArray();
}

JsonWriter& JsonWriter::Point(POINT pt) {
    BeginArray();
    Number(pt.x).Number(pt.y);
    return EndArray();
}

JsonWriter& JsonWriter::Strings(const std::vector<std::string>& values) {
    BeginArray();
    for (const std::string& value : values) String(value);
    return EndArray();
}
