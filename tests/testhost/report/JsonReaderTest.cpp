// The JSON reader reads back what the report writer writes, and refuses what is not JSON.
#include <gtest/gtest.h>

#include <string>

#include "testhost/report/JsonReader.h"
#include "testhost/report/JsonWriter.h"

namespace {

TEST(JsonReader, ReadsBackWhatTheWriterWrote) {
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
        .Rect({1, 2, 3, 4})
        .Name("empty")
        .BeginArray()
        .EndArray()
        .EndObject();
    JsonValue value;
    std::string error;
    ASSERT_TRUE(ParseJson(json.Text(), value, error)) << error << ": " << json.Text();
    EXPECT_EQ(value["text"].Text(), "c:\\log.txt \"quoted\"\r\n\t\x01 np中文.dll");
    EXPECT_EQ(value["number"].Integer(), -1234567890123LL);
    EXPECT_TRUE(value["yes"].Boolean());
    EXPECT_TRUE(value["nothing"].IsNull());
    EXPECT_EQ(value["rect"].Size(), 4u);
    EXPECT_EQ(value["rect"][3].Integer(), 4);
    EXPECT_EQ(value["empty"].Type(), JsonValue::Kind::Array);
    EXPECT_EQ(value["empty"].Size(), 0u);
}

TEST(JsonReader, MissingPartsReadAsNullAndFallBack) {
    JsonValue value;
    std::string error;
    ASSERT_TRUE(ParseJson(" {\"a\": [1, {\"b\": \"x\"}]} \n", value, error)) << error;
    EXPECT_EQ(value["a"][1]["b"].Text(), "x");
    EXPECT_TRUE(value["a"][7].IsNull());
    EXPECT_TRUE(value["missing"]["deeper"][0].IsNull());
    EXPECT_EQ(value["a"][0].Text("fallback"), "fallback");
    EXPECT_EQ(value["a"][1].Integer(-5), -5);
}

TEST(JsonReader, EscapesOutsideTheBasicPlaneBecomeUtf8) {
    JsonValue value;
    std::string error;
    ASSERT_TRUE(ParseJson(R"(["\u00fc\u4e2d\ud83d\ude00\/"])", value, error)) << error;
    EXPECT_EQ(value[0].Text(), "ü中\xF0\x9F\x98\x80/");
}

TEST(JsonReader, RefusesWhatIsNotOneValue) {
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
        {"too deep", std::string(100, '[') + std::string(100, ']')},
    };
    for (const auto& c : kCases) {
        JsonValue value;
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, value, error)) << c.name;
        EXPECT_NE(error.find("at byte"), std::string::npos) << c.name << ": " << error;
    }
}

}  // namespace
