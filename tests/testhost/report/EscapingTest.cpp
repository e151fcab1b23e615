// The reports' rule for bytes that are not UTF-8: JSON writes each as \udcNN (surrogateescape)
// and a NUL as \u0000, the text report shows each as \xNN; well-formed UTF-8 passes as it is;
// the JSON reader gives the bytes back.
#include <gtest/gtest.h>

#include <string>

#include "testhost/report/JsonQuote.h"
#include "testhost/report/JsonReader.h"
#include "testhost/base/TextEscape.h"

namespace {

struct EscapeCase {
    const char* name;
    std::string bytes;
    std::string json;  // the JSON string literal
    std::string text;  // as the text report shows it
};

const EscapeCase kCases[] = {
    {"Ascii", "plain", "\"plain\"", "plain"},
    {"WellFormedUtf8", "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80",
     "\"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80\"", "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80"},
    {"StrayByte",
     "a\xFF"
     "b",
     "\"a\\udcffb\"", "a\\xFFb"},
    {"EmbeddedNul", std::string("a\0b", 3), "\"a\\u0000b\"", "a\\x00b"},
    {"SequenceCutShort", "\xE4\xB8", "\"\\udce4\\udcb8\"", "\\xE4\\xB8"},
    {"Overlong", "\xC0\xAF", "\"\\udcc0\\udcaf\"", "\\xC0\\xAF"},
    {"EncodedSurrogate", "\xED\xA0\x80", "\"\\udced\\udca0\\udc80\"", "\\xED\\xA0\\x80"},
    {"BeyondUnicode", "\xF4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\"",
     "\\xF4\\x90\\x80\\x80"},
};

class EscapingTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapingTest, JsonAndTextStayUtf8AndKeepTheBytes) {
    EXPECT_EQ(JsonQuote(GetParam().bytes), GetParam().json);
    EXPECT_EQ(EscapeControls(GetParam().bytes), GetParam().text);
}

TEST_P(EscapingTest, JsonReadsBackAsTheSameBytes) {
    JsonValue value;
    std::string error;
    ASSERT_TRUE(ParseJson(JsonQuote(GetParam().bytes), value, error)) << error;
    EXPECT_EQ(value.Text(), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Bytes, EscapingTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
