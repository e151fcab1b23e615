#include "testhost/report/JsonWriter.h"

#include <cstdio>

std::string JsonQuote(const std::string& value) {
    std::string quoted = "\"";
    for (unsigned char c : value) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                quoted += escape;
            } else {
                quoted += static_cast<char>(c);
            }
        }
    }
    return quoted + "\"";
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
