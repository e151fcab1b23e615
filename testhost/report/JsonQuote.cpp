#include "testhost/report/JsonQuote.h"

#include <cstdio>

#include "testhost/base/Utf8.h"

// A byte that is not part of well-formed UTF-8 is written as the escape of the lone low
// surrogate U+DC00 + byte (U+DC80..U+DCFF), as Python's "surrogateescape" does, so that the
// text stays valid JSON and the bytes can be had back exactly. No well-formed UTF-8 encodes a
// surrogate, so the escape cannot be mistaken for a character the plug-in sent.
std::string JsonQuote(std::string_view value) {
    std::string quoted = EscapeEachByte(value, [](unsigned char c, bool stray, std::string& out) {
        char escape[8];
        if (stray) {
            std::snprintf(escape, sizeof escape, "\\u%04x", 0xDC00 + c);
            out += escape;
            return;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    });
    return "\"" + quoted + "\"";
}
