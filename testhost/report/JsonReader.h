#pragma once
#include <string>
#include <utility>
#include <vector>

// A JSON text read back, for the tools that draw from a run's JSON report. A missing member
// or item reads as null, so a report from a run that never began reads as one with nothing
// in it.
class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind Type() const { return kind; }
    bool IsNull() const { return kind == Kind::Null; }
    // The member of that name, or null.
    const JsonValue& operator[](const std::string& name) const;
    // The item at that index, or null.
    const JsonValue& operator[](size_t index) const;
    // The number of items of an array, 0 for anything else.
    size_t Size() const { return kind == Kind::Array ? items.size() : 0; }

    // The value, or the fallback when it is of another kind.
    long long Integer(long long fallback = -1) const;
    bool Boolean(bool fallback = false) const;
    std::string Text(const std::string& fallback = std::string()) const;

private:
    friend class JsonParser;
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;
};

// False, with what is wrong and where, for a text that is not one JSON value.
bool ParseJson(const std::string& text, JsonValue& value, std::string& error);
