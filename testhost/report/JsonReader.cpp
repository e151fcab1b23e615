/*
 * Reads a JSON text into a tree of JsonValue nodes in one pass from front to back. ParseJson
 * clears the result and runs a JsonParser, whose Value looks at the next byte and hands over to
 * the reader for that kind; Array and Object call Value again for what they hold. The readers
 * share the position `at`, and a failing one leaves its message in `why` and returns false, which
 * each caller passes straight up. Lookups on the finished tree give a shared null for what is
 * absent, so they can be chained without checks.
 */
#include "testhost/report/JsonReader.h"

#include <cmath>
#include <cstdlib>

#include "testhost/base/Utf8.h"

namespace {

// One null for the whole program, so the lookups can return a reference that stays valid even when
// nothing was found.
const JsonValue& NullValue() {
    static const JsonValue kNull;
    return kNull;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// A recursive descent over the text; nesting deeper than kDeepest is refused, so a damaged
// file cannot exhaust the stack.
class JsonParser {
public:
    explicit JsonParser(const std::string& text) : text(text) {}

    // On failure `at` still stands where the reader stopped, which gives the byte in the message:
    // "[1 2]" fails with "an array without its ]" at byte 3. The value may then be partly filled,
    // and on success the error is left as it was.
    bool Parse(JsonValue& value, std::string& error) {
        bool ok =
            Value(value, 0) && (SkipSpace(), at == text.size() || Fail("text after the value"));
        if (!ok) error = why + " at byte " + std::to_string(at);
        return ok;
    }

private:
    // The outermost value has depth 0 and a value at depth 64 is still read, so 65 arrays may
    // nest, but the innermost must then be empty.
    static const int kDeepest = 64;

    bool Fail(const char* what) {
        why = what;
        return false;
    }
    void SkipSpace() {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }
    // A text that ends too soon compares unequal, so it needs no length check. What follows the
    // word is left to the caller: "truex" passes here and fails at the x.
    bool Literal(const char* word) {
        std::string expected(word);
        if (text.compare(at, expected.size(), expected) != 0) return Fail("an unknown word");
        at += expected.size();
        return true;
    }

    // Expects a fresh value, as ParseJson and the emplace_back calls give it: "null" sets no kind
    // and relies on the one it finds being Null.
    bool Value(JsonValue& value, int depth) {
        if (depth > kDeepest) return Fail("nesting too deep");
        SkipSpace();
        if (at >= text.size()) return Fail("a value is missing");
        char c = text[at];
        if (c == '{') return Object(value, depth);
        if (c == '[') return Array(value, depth);
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            return String(value.text);
        }
        if (c == 't' || c == 'f') {
            value.kind = JsonValue::Kind::Bool;
            value.boolean = c == 't';
            return Literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') return Literal("null");
        return Number(value);
    }

    bool Number(JsonValue& value) {
        // strtod needs a terminated text and finds the end of the number itself, so the position
        // moves on by what it consumed.
        const char* start = text.c_str() + at;
        char* end = nullptr;
        double number = std::strtod(start, &end);
        // The finite test refuses the words strtod knows for infinity and NaN, and also a number
        // too large for a double, such as 1e999.
        if (end == start || !std::isfinite(number)) return Fail("not a value");
        at += static_cast<size_t>(end - start);
        value.kind = JsonValue::Kind::Number;
        value.number = number;
        return true;
    }

    // Four hex digits, nothing else: no sign, no "0x", no space.
    bool Hex4(char32_t& code) {
        if (at + 4 > text.size()) return Fail("a short \\u escape");
        code = 0;
        for (size_t i = 0; i < 4; ++i) {
            char c = text[at + i];
            if (!IsHexDigit(c)) return Fail("a bad \\u escape");
            // Digits sort below letters in ASCII, so one comparison tells them apart, and setting
            // bit 0x20 makes a letter lower case. For "00e9" the code goes 0, 0, 14, 233.
            code = code * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        at += 4;
        return true;
    }

    // A \u escape and, for a high surrogate, the low one that completes it. A lone low
    // surrogate U+DC80..U+DCFF is the byte 0x80..0xFF that the report's writer could not
    // write as UTF-8 (JsonQuote.h), so it reads back as that byte; any other lone surrogate
    // reads as U+FFFD, so the text read is UTF-8 whenever the bytes were.
    bool Unicode(std::string& out) {
        char32_t code = 0;
        if (!Hex4(code)) return false;
        if (code >= 0xD800 && code < 0xDC00 && text.compare(at, 2, "\\u") == 0) {
            size_t before = at;
            at += 2;
            char32_t low = 0;
            if (!Hex4(low)) return false;
            if (low >= 0xDC00 && low < 0xE000) {
                // Each surrogate carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                AppendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                return true;
            }
            at = before;  // the next escape stands on its own
        }
        if (code >= 0xDC80 && code <= 0xDCFF) {
            out += static_cast<char>(code - 0xDC00);
        } else {
            AppendUtf8(out, code >= 0xD800 && code < 0xE000 ? char32_t(0xFFFD) : code);
        }
        return true;
    }

    // Used for member names as well as values, with `at` on the opening quote. Bytes outside
    // escapes are copied unchanged, and a backslash as the last byte leaves the loop and is
    // reported as an unended string.
    bool String(std::string& out) {
        ++at;  // the opening quote
        while (at < text.size() && text[at] != '"') {
            char c = text[at++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= text.size()) break;
            char e = text[at++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                if (!Unicode(out)) return false;
                break;
            default:
                return Fail("an unknown escape");
            }
        }
        if (at >= text.size()) return Fail("an unended string");
        ++at;  // the closing quote
        return true;
    }

    bool Array(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Array;
        ++at;
        SkipSpace();
        // The empty array is settled before the loop, which demands a value on each round; that is
        // also why "[1,]" is refused.
        if (at < text.size() && text[at] == ']') return ++at, true;
        while (true) {
            value.items.emplace_back();
            // Parsing straight into the last item is sound because the nested call adds to that
            // item's own vectors and not to this one, so the reference is not invalidated.
            if (!Value(value.items.back(), depth + 1)) return false;
            SkipSpace();
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == ']') return ++at, true;
            return Fail("an array without its ]");
        }
    }

    bool Object(JsonValue& value, int depth) {
        value.kind = JsonValue::Kind::Object;
        ++at;
        SkipSpace();
        if (at < text.size() && text[at] == '}') return ++at, true;
        // Each round needs a quoted name, so a comma before the closing brace is refused. A
        // repeated name is stored again.
        while (true) {
            SkipSpace();
            if (at >= text.size() || text[at] != '"') return Fail("a member without its name");
            value.members.emplace_back();
            if (!String(value.members.back().first)) return false;
            SkipSpace();
            if (at >= text.size() || text[at] != ':') return Fail("a member without its :");
            ++at;
            if (!Value(value.members.back().second, depth + 1)) return false;
            SkipSpace();
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == '}') return ++at, true;
            return Fail("an object without its }");
        }
    }

    const std::string& text;
    size_t at = 0;
    std::string why;
};

// Searches in the order of the text, so the first of two members with one name wins. A value that
// is not an object has no members and gives null.
const JsonValue& JsonValue::operator[](const std::string& name) const {
    for (const auto& member : members) {
        if (member.first == name) return member.second;
    }
    return NullValue();
}

const JsonValue& JsonValue::operator[](size_t index) const {
    return index < items.size() ? items[index] : NullValue();
}

// Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
long long JsonValue::Integer(long long fallback) const {
    return kind == Kind::Number ? static_cast<long long>(std::llround(number)) : fallback;
}

bool JsonValue::Boolean(bool fallback) const {
    return kind == Kind::Bool ? boolean : fallback;
}

std::string JsonValue::Text(const std::string& fallback) const {
    return kind == Kind::String ? text : fallback;
}

bool ParseJson(const std::string& text, JsonValue& value, std::string& error) {
    value = JsonValue();
    return JsonParser(text).Parse(value, error);
}
