/*
 * Turns raw bytes into printable text: both public functions run Escape, which hands
 * EscapeEachByte a lambda that decides how one byte is shown, while longer well-formed UTF-8
 * sequences are copied without reaching it.
 */
#include "testhost/base/TextEscape.h"

#include <cstdio>

#include "testhost/base/Utf8.h"

namespace {

// A byte that is not part of well-formed UTF-8 shows as \xNN, like a control character.
std::string Escape(std::string_view text, bool quotesToo) {
    return EscapeEachByte(text, [quotesToo](unsigned char c, bool stray, std::string& out) {
        if (quotesToo && (c == '"' || c == '\\')) {
            out += '\\';
            out += static_cast<char>(c);
            return;
        }
        switch (c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // A stray byte 0xFF becomes \xFF; DEL (0x7F) needs its own test because it lies above
            // the 0x20 limit.
            if (stray || c < 0x20 || c == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    });
}

}  // namespace

std::string EscapeText(std::string_view text) {
    return Escape(text, true);
}

std::string EscapeControls(std::string_view text) {
    return Escape(text, false);
}
