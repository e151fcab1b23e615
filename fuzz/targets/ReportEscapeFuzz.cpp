// A string the plug-in handed back, as the reports write it: the JSON literal is UTF-8 and
// reads back as the same bytes; the text report's forms are UTF-8 without a control byte.
#include "fuzz/targets/Check.h"
#include "testhost/base/TextEscape.h"
#include "testhost/report/JsonQuote.h"
#include "testhost/report/JsonReader.h"

namespace {

// JSON forbids the bytes below 0x20 in a string; the text report shows DEL escaped too.
bool HasControlByte(const std::string& text, bool delToo) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || (delToo && c == 0x7F)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    std::string_view bytes = SpanOf(data, size);
    std::string json = JsonQuote(bytes);
    Require(IsUtf8(json) && !HasControlByte(json, false),
            "the JSON literal is UTF-8, no control byte");
    JsonValue value;
    std::string error;
    Require(ParseJson(json, value, error), "the JSON literal parses");
    Require(value.Text("not a string") == bytes, "the JSON literal reads back as the bytes");
    for (const std::string& text : {EscapeText(bytes), EscapeControls(bytes)})
        Require(IsUtf8(text) && !HasControlByte(text, true),
                "the text form is UTF-8, no control byte");
    return 0;
}
