/*
 * Appends JSON to one growing string, with a flag per open object or array that tells whether its
 * next entry needs a comma. Values and names go through BeforeValue first, and each Begin call
 * must be matched by its End call, which drops the level's flag.
 */
#include "testhost/report/JsonWriter.h"

// In {"a":1,"b":2} the comma comes with the name "b"; a value right after its name takes none and
// just clears afterName. At the top level there is no flag, so nothing is put in.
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

JsonWriter& JsonWriter::Strings(const std::vector<std::string>& values) {
    BeginArray();
    for (const std::string& value : values) String(value);
    return EndArray();
}
