// The JSON reader reads back what the report writer writes, and refuses what is not JSON.
#include <gtest/gtest.h>

#include <string>

#include "testhost/report/JsonReader.h"
#include "testhost/report/JsonWriter.h"

namespace {

// What the writer takes as a rectangle: anything with these members, a RECT among them.
struct Box {
    long left, top, right, bottom;
};

// What the writer puts out goes straight into the reader and is then looked up by name, so a
// disagreement between the two shows at the member concerned.
TEST(JsonReaderTest, ReadsBackWhatTheWriterWrote) {
    JsonWriter json;
    json.BeginObject()
        .Name("text")
        .String("c:\\log.txt \"quoted\"\r\n\t\x01 np中文.dll")
        .Name("number")
        .Number(-1234567890123LL)
        .Name("yes")
        .Bool(true)
        .Name("nothing")
        .Null()
        .Name("rect")
        .Rect(Box{1, 2, 3, 4})
        .Name("empty")
        .BeginArray()
        .EndArray()
        .EndObject();
    JsonValue value;
    std::string error;
    ASSERT_TRUE(ParseJson(json.Text(), value, error)) << error << ": " << json.Text();
    EXPECT_EQ(value["text"].Text(), "c:\\log.txt \"quoted\"\r\n\t\x01 np中文.dll");
    // The number needs more than 32 bits, so it would not survive being kept in a 32-bit integer
    // on either side.
    EXPECT_EQ(value["number"].Integer(), -1234567890123LL);
    EXPECT_TRUE(value["yes"].Boolean());
    EXPECT_TRUE(value["nothing"].IsNull());
    EXPECT_EQ(value["rect"].Size(), 4u);
    // The writer puts a rectangle out as an array of four numbers with the bottom last, so Box{1,
    // 2, 3, 4} has 4 at index 3.
    EXPECT_EQ(value["rect"][3].Integer(), 4);
    EXPECT_EQ(value["empty"].Type(), JsonValue::Kind::Array);
    EXPECT_EQ(value["empty"].Size(), 0u);
}

TEST(JsonReaderTest, MissingPartsReadAsNullAndFallBack) {
    JsonValue value;
    std::string error;
    ASSERT_TRUE(ParseJson(" {\"a\": [1, {\"b\": \"x\"}]} \n", value, error)) << error;
    EXPECT_EQ(value["a"][1]["b"].Text(), "x");
    // Index 7 lies past the array's two elements and still gives a null value. A null value can
    // itself be indexed by name or number, so the chain on the next line needs no check between
    // its steps.
    EXPECT_TRUE(value["a"][7].IsNull());
    EXPECT_TRUE(value["missing"]["deeper"][0].IsNull());
    // Element 0 is a number and element 1 an object. Asking them for text and for an integer meets
    // the wrong type, and the caller's fallback comes back.
    EXPECT_EQ(value["a"][0].Text("fallback"), "fallback");
    EXPECT_EQ(value["a"][1].Integer(-5), -5);
}

TEST(JsonReaderTest, EscapesOutsideTheBasicPlaneBecomeUtf8) {
    JsonValue value;
    std::string error;
    // The literal is raw, so the parser itself sees the escapes. The pair d83d, de00 makes 0x10000
    // + (0x3d << 10) + 0x200 = U+1F600, which is F0 9F 98 80 in UTF-8.
    ASSERT_TRUE(ParseJson(R"(["\u00fc\u4e2d\ud83d\ude00\/"])", value, error)) << error;
    EXPECT_EQ(value[0].Text(), "ü中\xF0\x9F\x98\x80/");
}

// A lone surrogate: U+DC80..U+DCFF is a byte the writer could not write as UTF-8, any other
// reads as U+FFFD; a high surrogate pairs only with a low one.
TEST(JsonReaderTest, LoneSurrogatesReadAsTheirBytesOrAsReplacement) {
    // dcff gives byte FF and dc80 gives byte 80, the low eight bits of the escape. dc7f and dd00
    // stand just outside that range at its two ends. In "high then high" the first surrogate is
    // replaced alone, and the second is still free to pair with de00.
    const struct {
        const char* name;
        std::string json;
        std::string text;
    } kCases[] = {
        {"escaped byte", R"(["a\udcffb\udc80"])",
         "a\xFF"
         "b\x80"},
        {"lone high", R"(["\ud800"])", "\xEF\xBF\xBD"},
        {"high then letter", R"(["\ud800\u0041"])",
         "\xEF\xBF\xBD"
         "A"},
        {"high then high", R"(["\ud800\ud83d\ude00"])", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"low below the bytes", R"(["\udc7f"])", "\xEF\xBF\xBD"},
        {"low above the bytes", R"(["\udd00"])", "\xEF\xBF\xBD"},
    };
    for (const auto& c : kCases) {
        JsonValue value;
        std::string error;
        ASSERT_TRUE(ParseJson(c.json, value, error)) << c.name << ": " << error;
        EXPECT_EQ(value[0].Text(), c.text) << c.name;
    }
}

TEST(JsonReaderTest, RefusesWhatIsNotOneValue) {
    const struct {
        const char* name;
        std::string text;
    } kCases[] = {
        {"empty", ""},
        {"unended object", "{\"a\": 1"},
        {"unended string", "[\"abc"},
        {"missing colon", "{\"a\" 1}"},
        {"trailing comma", "[1, ]"},
        {"two values", "{} {}"},
        {"unknown word", "[nul]"},
        {"bad escape", "[\"\\q\"]"},
        {"short unicode escape", "[\"\\u12\"]"},
        {"signed unicode escape", "[\"\\u+041\"]"},
        {"unicode escape with 0x", "[\"\\u0x41\"]"},
        {"unicode escape with a space", "[\"\\u 041\"]"},
        {"too deep", std::string(100, '[') + std::string(100, ']')},
    };
    for (const auto& c : kCases) {
        JsonValue value;
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, value, error)) << c.name;
        // The message has to say where parsing stopped, even for the empty text.
        EXPECT_NE(error.find("at byte"), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
