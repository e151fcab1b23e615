#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Builds a JSON text by hand, one value after another; it puts the commas in. Objects and
// arrays nest with Begin/End calls, names precede the values of an object.
class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Name(const std::string& name);

    JsonWriter& String(const std::string& value);
    JsonWriter& Number(long long value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    JsonWriter& Rect(const RECT& rect);  // [left, top, right, bottom]
    JsonWriter& Point(POINT pt);         // [x, y]
    JsonWriter& Strings(const std::vector<std::string>& values);

    const std::string& Text() const { return text; }

private:
    void BeforeValue();

    std::string text;
    std::vector<bool> firstInLevel;
    bool afterName = false;
};

// The text as a JSON string literal, quotes included.
std::string JsonQuote(const std::string& value);
