/*
 * Turns the text of one call, get or set step into a ScriptStep, or into a reason and the byte
 * offset where reading stopped. Each of the three Parse functions puts a Reader over the text and
 * drives it left to right through a shared position, and the first failure ends the parse. The
 * step is built in a local copy and assigned only after the whole text has been accepted, so a
 * failed parse leaves the caller's step as it was. StepSyntaxMessage and PointAt then turn the
 * offset into a message with a caret under the character.
 */
#include "testhost/options/StepSyntax.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "testhost/base/Utf8.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

// Reads the text left to right; each Read... either moves past what it read or sets the error
// at the character that stopped it.
class Reader {
public:
    // Keeps references to both arguments, so the text and the error must outlive the Reader.
    Reader(const std::string& text, StepSyntaxError& error) : text(text), error(error) {}

    void SkipSpaces() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    }
    bool AtEnd() const { return at >= text.size(); }
    // Gives '\0' at the end, so callers can compare the next character without testing AtEnd
    // first. A NUL byte inside the text looks the same here, which is why loops that must reach
    // the real end test AtEnd as well.
    char Peek() const { return AtEnd() ? '\0' : text[at]; }
    // Does no bounds check: the position may go past the end, and AtEnd still holds there because
    // it compares with >=.
    void Skip() { ++at; }

    // Returns false so that a caller can record the error and leave in one statement. The offset
    // counts bytes; ColumnOf converts it to characters when the message is made.
    bool Fail(const std::string& reason, size_t where) {
        error.reason = reason;
        error.at = where;
        return false;
    }
    bool Fail(const std::string& reason) { return Fail(reason, at); }

    bool ReadName(const char* what, std::string& name) {
        SkipSpaces();
        if (AtEnd()) return Fail(std::string("a ") + what + " name was expected");
        if (!IsNameStart(Peek())) {
            return Fail(std::string("a ") + what +
                        " name starts with a letter, '_' or '$'; it is letters, digits, '_' and "
                        "'$'");
        }
        size_t start = at;
        while (!AtEnd() && (IsNameStart(Peek()) || IsDigit(Peek()))) Skip();
        name = text.substr(start, at - start);
        return true;
    }

    // The first character alone picks the reader: a quote, a minus or digit, or a letter, '_' or
    // '$'. Nothing is consumed before the choice, so each reader starts on its own first
    // character.
    bool ReadValue(ScriptValue& value) {
        SkipSpaces();
        if (AtEnd())
            return Fail("a value was expected: a number, a string, true, false, null or undefined");
        char c = Peek();
        if (c == '"') return ReadString(value);
        if (c == '-' || IsDigit(c)) return ReadNumber(value);
        if (IsNameStart(c)) return ReadWord(value);
        return Fail("a value was expected: a number, a string, true, false, null or undefined");
    }

    // Trailing spaces and tabs are accepted; anything else fails at the first character left over.
    bool ExpectEnd(const char* after) {
        SkipSpaces();
        if (!AtEnd()) return Fail(std::string("nothing may follow ") + after);
        return true;
    }

private:
    bool ReadWord(ScriptValue& value) {
        size_t start = at;
        while (!AtEnd() && (IsNameStart(Peek()) || IsDigit(Peek()))) Skip();
        std::string word = text.substr(start, at - start);
        // Resets all fields, so nothing from an earlier use of the value stays beside the new
        // kind.
        value = ScriptValue();
        if (word == "true" || word == "false") {
            value.kind = ScriptValue::Kind::Bool;
            value.boolean = word == "true";
        } else if (word == "null") {
            value.kind = ScriptValue::Kind::Null;
        } else if (word == "undefined") {
            value.kind = ScriptValue::Kind::Void;
        } else {
            // Points at the start of the word, since the reader already stands behind it. An
            // unquoted string such as abc ends up here.
            return Fail("'" + word +
                            "' is not a value: a string is written in double quotes; the words "
                            "are true, false, null and undefined",
                        start);
        }
        return true;
    }

    bool ReadDigits() {
        if (!IsDigit(Peek())) return Fail("a digit was expected");
        while (IsDigit(Peek())) Skip();
        return true;
    }

    // JSON's numbers: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    bool ReadNumber(ScriptValue& value) {
        size_t start = at;
        if (Peek() == '-') Skip();
        if (Peek() == '0') {
            Skip();
            // Rejects 007 but lets 0, -0 and 0.5 through.
            if (IsDigit(Peek())) return Fail("a number does not start with 0 unless it is 0");
        } else if (!ReadDigits()) {
            return false;
        }
        // Stays true only without a fraction or exponent, so 1 can become an Int32 while 1.0 and
        // 1e3 become a Double.
        bool whole = true;
        if (Peek() == '.') {
            Skip();
            whole = false;
            if (!ReadDigits()) return false;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            Skip();
            whole = false;
            if (Peek() == '+' || Peek() == '-') Skip();
            if (!ReadDigits()) return false;
        }
        // Catches 12abc at the 'a', before the digits are converted.
        if (IsNameStart(Peek())) return Fail("a number ends here");
        std::string digits = text.substr(start, at - start);
        value = ScriptValue();
        // strtoll reports overflow through errno and never clears it, so it has to be zero
        // beforehand.
        errno = 0;
        if (whole) {
            long long parsed = std::strtoll(digits.c_str(), nullptr, 10);
            // 2147483647 is kept as Int32; 2147483648 is outside int, and a number too long for
            // long long sets errno. Both fall through and are read again as a Double.
            if (errno == 0 && parsed >= INT_MIN && parsed <= INT_MAX) {
                value.kind = ScriptValue::Kind::Int32;
                value.int32 = static_cast<int>(parsed);
                return true;
            }
        }
        errno = 0;
        value.kind = ScriptValue::Kind::Double;
        value.number = std::strtod(digits.c_str(), nullptr);
        // ERANGE is also set on underflow. The size test tells them apart: 1e400 gives infinity
        // and is refused, while 1e-400 gives a value at or near zero and is kept.
        if (errno == ERANGE && (value.number > 1 || value.number < -1))
            return Fail("the number is too large for a double", start);
        return true;
    }

    // Takes exactly four digits, most significant first: 00e9 gives 0xE9. A fifth digit is left
    // for the caller as ordinary text.
    bool ReadHex4(unsigned& code) {
        code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = Peek();
            unsigned digit;
            if (IsDigit(c)) {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return Fail("\\u takes four hexadecimal digits");
            }
            code = code * 16 + digit;
            Skip();
        }
        return true;
    }

    // Expects to stand on the backslash and appends the decoded character as UTF-8. If the text
    // ends right after the backslash, Peek gives '\0' and the default case reports it at the
    // backslash.
    bool ReadEscape(std::string& out) {
        size_t start = at;
        Skip();  // the backslash
        char c = Peek();
        Skip();
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u': {
            unsigned code = 0;
            if (!ReadHex4(code)) return false;
            // A low surrogate is valid only as the second half of a pair, which the branch below
            // consumes, so one met here stands alone.
            if (code >= 0xDC00 && code <= 0xDFFF)
                return Fail("a low surrogate \\u escape without its high one", start);
            if (code >= 0xD800 && code <= 0xDBFF) {
                unsigned low = 0;
                if (Peek() != '\\' || at + 1 >= text.size() || text[at + 1] != 'u')
                    return Fail("a high surrogate \\u escape must be followed by its low one");
                Skip();
                Skip();
                if (!ReadHex4(low)) return false;
                // The six characters of the second escape have been read by now, so at - 6 is its
                // backslash.
                if (low < 0xDC00 || low > 0xDFFF)
                    return Fail("a high surrogate \\u escape must be followed by its low one",
                                at - 6);
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            AppendUtf8(out, code);
            return true;
        }
        default:
            return Fail("unknown escape: use \\\", \\\\, \\/, \\b, \\f, \\n, \\r, \\t or \\uXXXX",
                        start);
        }
    }

    bool ReadString(ScriptValue& value) {
        size_t start = at;
        Skip();  // the opening quote
        std::string out;
        while (!AtEnd() && Peek() != '"') {
            if (Peek() == '\\') {
                if (!ReadEscape(out)) return false;
            } else {
                // Bytes are copied unchanged, so UTF-8 typed directly into the string passes
                // through.
                out += Peek();
                Skip();
            }
        }
        // Reported at the opening quote, because the end of the text would not show which string
        // was left open.
        if (AtEnd()) return Fail("the string has no closing '\"'", start);
        Skip();
        value = ScriptValue();
        value.kind = ScriptValue::Kind::String;
        value.text = out;
        return true;
    }

    const std::string& text;
    StepSyntaxError& error;
    size_t at = 0;
};

// One column per character: the continuation bytes of UTF-8 take none.
size_t ColumnOf(const std::string& text, size_t at) {
    size_t column = 0;
    for (size_t i = 0; i < at && i < text.size(); ++i) {
        // Continuation bytes have the form 10xxxxxx, so the mask leaves 0x80 for them alone. With
        // a two-byte character in front, offset 2 becomes column 1.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    }
    return column;
}

}  // namespace

bool ParseCallStep(const std::string& text, ScriptStep& step, StepSyntaxError& error) {
    Reader reader(text, error);
    ScriptStep parsed{StepKind::Call, std::string()};
    if (!reader.ReadName("method", parsed.name)) return false;
    reader.SkipSpaces();
    if (reader.Peek() == '(') {
        reader.Skip();
        // Tells NAME() from a bare NAME; both have no arguments.
        parsed.argumentList = true;
        reader.SkipSpaces();
        if (reader.Peek() == ')') {
            reader.Skip();
        } else {
            while (true) {
                ScriptValue value;
                if (!reader.ReadValue(value)) return false;
                parsed.arguments.push_back(value);
                reader.SkipSpaces();
                if (reader.Peek() == ',') {
                    reader.Skip();
                    // Goes back to ReadValue, which needs a value, so a trailing comma as in
                    // NAME(1,) fails at the ')'.
                    continue;
                }
                if (reader.Peek() == ')') {
                    reader.Skip();
                    break;
                }
                return reader.Fail(reader.AtEnd() ? "the argument list has no closing ')'"
                                                  : "a ',' or ')' was expected after an argument");
            }
        }
        if (!reader.ExpectEnd("the argument list")) return false;
    } else if (!reader.AtEnd()) {
        return reader.Fail("the arguments go in parentheses after the method name: NAME(1, \"a\")");
    }
    step = parsed;
    return true;
}

bool ParseGetStep(const std::string& text, ScriptStep& step, StepSyntaxError& error) {
    Reader reader(text, error);
    ScriptStep parsed{StepKind::Get, std::string()};
    if (!reader.ReadName("property", parsed.name)) return false;
    if (!reader.ExpectEnd("the property name")) return false;
    step = parsed;
    return true;
}

bool ParseSetStep(const std::string& text, ScriptStep& step, StepSyntaxError& error) {
    Reader reader(text, error);
    ScriptStep parsed{StepKind::Set, std::string()};
    if (!reader.ReadName("property", parsed.name)) return false;
    reader.SkipSpaces();
    if (reader.Peek() != '=') return reader.Fail("a '=' and the value were expected: NAME=VALUE");
    reader.Skip();
    if (!reader.ReadValue(parsed.value)) return false;
    if (!reader.ExpectEnd("the value")) return false;
    step = parsed;
    return true;
}

std::string StepSyntaxMessage(const std::string& option, const std::string& text,
                              const StepSyntaxError& error) {
    // Columns count from 0, the character number shown to the user from 1.
    return "bad " + option + " '" + text + "': " + error.reason + " (character " +
           std::to_string(ColumnOf(text, error.at) + 1) + ")\n" + PointAt(text, error.at);
}

std::string PointAt(const std::string& text, size_t at) {
    size_t column = ColumnOf(text, at);
    std::string shown;
    // A tab would take a varying width on screen; as a single space it matches the one column
    // ColumnOf counts, and the caret stays in line.
    for (char c : text) shown += c == '\t' ? ' ' : c;
    return "  " + shown + "\n  " + std::string(column, ' ') + "^";
}
