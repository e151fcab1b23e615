#pragma once
#include <string>
#include <vector>

#include "testhost/report/JsonQuote.h"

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
    // [left, top, right, bottom] and [x, y], of a RECT and a POINT or anything with those
    // members, so that the writer needs no Win32 header.
    template <typename Rectangle>
    JsonWriter& Rect(const Rectangle& rect) {
        BeginArray();
        Number(rect.left).Number(rect.top).Number(rect.right).Number(rect.bottom);
        return EndArray();
    }
    template <typename PointLike>
    JsonWriter& Point(const PointLike& pt) {
        BeginArray();
        Number(pt.x).Number(pt.y);
        return EndArray();
    }
    JsonWriter& Strings(const std::vector<std::string>& values);

    const std::string& Text() const { return text; }

private:
    void BeforeValue();

    std::string text;
    std::vector<bool> firstInLevel;
    bool afterName = false;
};
