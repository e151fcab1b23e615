// The text of the script steps: what each parses to, named, and for each malformed text the
// reason and the character that the caret points at.
#include <gtest/gtest.h>

#include <string>

#include "testhost/options/StepSyntax.h"
#include "testhost/script/VariantText.h"

namespace {

enum class Kind { Call, Get, Set };

bool ParseAs(Kind kind, const std::string& text, ScriptStep& step, StepSyntaxError& error) {
    switch (kind) {
    case Kind::Call:
        return ParseCallStep(text, step, error);
    case Kind::Get:
        return ParseGetStep(text, step, error);
    case Kind::Set:
        return ParseSetStep(text, step, error);
    }
    return false;
}

// The step with each value as the variant the browser would pass.
std::string Describe(const ScriptStep& step) {
    std::string text = step.name;
    if (step.kind == StepKind::Set) return text + " = " + DescribeValue(step.value);
    if (step.kind != StepKind::Call) return text;
    if (!step.argumentList) return text;
    text += "(";
    for (size_t i = 0; i < step.arguments.size(); ++i)
        text += (i == 0 ? "" : "; ") + DescribeValue(step.arguments[i]);
    return text + ")";
}

TEST(StepSyntaxTest, ReadsStepsAsPageScriptWritesThem) {
    struct {
        const char* name;
        Kind kind;
        std::string text;
        std::string parsed;
    } const cases[] = {
        {"a bare method name", Kind::Call, "TestDlg", "TestDlg"},
        {"an empty argument list", Kind::Call, "f()", "f()"},
        {"every kind of value", Kind::Call, "Name(1, 2.5, \"text\", true, null)",
         "Name(int 1; double 2.5; string \"text\"; bool true; null)"},
        {"false and undefined", Kind::Call, "f(false,undefined)", "f(bool false; void)"},
        {"spaces around every part", Kind::Call, "  f ( 1 ,\t2 )  ", "f(int 1; int 2)"},
        {"names of _, $ and digits", Kind::Call, "_a$9()", "_a$9()"},
        {"the int32 range's ends", Kind::Call, "f(-2147483648, 2147483647)",
         "f(int -2147483648; int 2147483647)"},
        {"beyond int32: a double", Kind::Call, "f(2147483648)", "f(double 2.14748e+09)"},
        {"an exponent makes a double", Kind::Call, "f(1e2, -0.5E-1)",
         "f(double 100; double -0.05)"},
        {"zero", Kind::Call, "f(0, -0)", "f(int 0; int 0)"},
        {"JSON's escapes", Kind::Call, "f(\"q\\\"b\\\\s\\/n\\nt\\t\")",
         "f(string \"q\\\"b\\\\s/n\\nt\\t\")"},
        {"a \\u escape to UTF-8", Kind::Call, "f(\"\\u00e9\\u4e2d\")",
         "f(string \"\xC3\xA9\xE4\xB8\xAD\")"},
        {"a surrogate pair", Kind::Call, "f(\"\\ud83d\\ude00\")", "f(string \"\xF0\x9F\x98\x80\")"},
        {"UTF-8 as it is", Kind::Call, "f(\"\xE7\xA1\xAE\xE5\xAE\x9A\")",
         "f(string \"\xE7\xA1\xAE\xE5\xAE\x9A\")"},
        {"a comma and a parenthesis in a string", Kind::Call, "f(\"a, b)\")",
         "f(string \"a, b)\")"},
        {"a property to read", Kind::Get, "width", "width"},
        {"a property to write", Kind::Set, "width=5", "width = int 5"},
        {"a string written, with '=' in it", Kind::Set, "s = \"a=b\"", "s = string \"a=b\""},
        {"null written", Kind::Set, "p=null", "p = null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptStep step;
        StepSyntaxError error;
        ASSERT_TRUE(ParseAs(c.kind, c.text, step, error)) << error.reason << " at " << error.at;
        EXPECT_EQ(c.parsed, Describe(step));
    }
}

TEST(StepSyntaxTest, PointsAtWhereAMalformedStepWentWrong) {
    const std::string kValue =
        "a value was expected: a number, a string, true, false, null or undefined";
    struct {
        const char* name;
        Kind kind;
        std::string text;
        std::string reason;
        size_t at;
    } const cases[] = {
        {"no name", Kind::Call, "", "a method name was expected", 0},
        {"a name starting with a digit", Kind::Call, "9f",
         "a method name starts with a letter, '_' or '$'; it is letters, digits, '_' and '$'", 0},
        {"arguments without parentheses", Kind::Call, "f 1",
         "the arguments go in parentheses after the method name: NAME(1, \"a\")", 2},
        {"no closing parenthesis", Kind::Call, "f(1", "the argument list has no closing ')'", 3},
        {"two values without a comma", Kind::Call, "TestDlg(1 2)",
         "a ',' or ')' was expected after an argument", 10},
        {"a trailing comma", Kind::Call, "f(1,)", kValue, 4},
        {"a leading comma", Kind::Call, "f(,1)", kValue, 2},
        {"text after the list", Kind::Call, "f(1) x", "nothing may follow the argument list", 5},
        {"a word that is no value", Kind::Call, "f(1, yes)",
         "'yes' is not a value: a string is written in double quotes; the words are true, false, "
         "null and undefined",
         5},
        {"a word in the wrong case", Kind::Call, "f(True)",
         "'True' is not a value: a string is written in double quotes; the words are true, "
         "false, null and undefined",
         2},
        {"a single-quoted string", Kind::Call, "f('a')", kValue, 2},
        {"an unclosed string", Kind::Call, "f(1, \"abc)", "the string has no closing '\"'", 5},
        {"an unknown escape", Kind::Call, "f(\"a\\qb\")",
         "unknown escape: use \\\", \\\\, \\/, \\b, \\f, \\n, \\r, \\t or \\uXXXX", 4},
        {"a short \\u escape", Kind::Call, "f(\"\\u12\")", "\\u takes four hexadecimal digits", 7},
        {"a lone low surrogate", Kind::Call, "f(\"\\udc00\")",
         "a low surrogate \\u escape without its high one", 3},
        {"a high surrogate alone", Kind::Call, "f(\"\\ud800x\")",
         "a high surrogate \\u escape must be followed by its low one", 9},
        {"a leading zero", Kind::Call, "f(012)", "a number does not start with 0 unless it is 0",
         3},
        {"a point without digits", Kind::Call, "f(1.)", "a digit was expected", 4},
        {"a minus alone", Kind::Call, "f(-)", "a digit was expected", 3},
        {"letters after a number", Kind::Call, "f(12px)", "a number ends here", 4},
        {"a double too large", Kind::Call, "f(1e999)", "the number is too large for a double", 2},
        {"a property name with a dot", Kind::Get, "a.b", "nothing may follow the property name", 1},
        {"a property to read with a value", Kind::Get, "a=1",
         "nothing may follow the property name", 1},
        {"a property to write without its value", Kind::Set, "x",
         "a '=' and the value were expected: NAME=VALUE", 1},
        {"an empty value", Kind::Set, "x=", kValue, 2},
        {"two values written", Kind::Set, "x=1 2", "nothing may follow the value", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptStep step;
        StepSyntaxError error;
        ASSERT_FALSE(ParseAs(c.kind, c.text, step, error)) << Describe(step);
        EXPECT_EQ(c.reason, error.reason);
        EXPECT_EQ(c.at, error.at);
    }
}

// The caret stands under the character, counted in characters, not in bytes of UTF-8.
TEST(StepSyntaxTest, TheCaretCountsCharacters) {
    EXPECT_EQ("  f(1 2)\n      ^", PointAt("f(1 2)", 4));
    EXPECT_EQ("  f(\"\xE7\xA1\xAE\" x)\n        ^", PointAt("f(\"\xE7\xA1\xAE\" x)", 8));
    ScriptStep step;
    StepSyntaxError error;
    ASSERT_FALSE(ParseCallStep("f(\"\xE7\xA1\xAE\" x)", step, error));
    EXPECT_EQ(
        "bad --call 'f(\"\xE7\xA1\xAE\" x)': a ',' or ')' was expected after an argument "
        "(character 7)\n  f(\"\xE7\xA1\xAE\" x)\n        ^",
        StepSyntaxMessage("--call", "f(\"\xE7\xA1\xAE\" x)", error));
}

// What the report shows of a value reads back as the same value.
TEST(StepSyntaxTest, ValuesAreShownAsTheyReadBack) {
    for (const char* text : {"1", "-7", "2.5", "0.1", "1e+300", "-0.0", "\"a\\\"b\\n\\u0001\"",
                             "true", "false", "null", "undefined", "3.0"}) {
        SCOPED_TRACE(text);
        ScriptStep step;
        StepSyntaxError error;
        ASSERT_TRUE(ParseSetStep(std::string("x=") + text, step, error)) << error.reason;
        ScriptStep again;
        ASSERT_TRUE(ParseSetStep("x=" + ScriptValueSource(step.value), again, error))
            << ScriptValueSource(step.value) << ": " << error.reason;
        EXPECT_EQ(DescribeValue(step.value), DescribeValue(again.value));
        EXPECT_EQ(ScriptValueSource(step.value), ScriptValueSource(again.value));
    }
}

}  // namespace
