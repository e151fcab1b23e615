#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The length of the well-formed UTF-8 sequence that begins at text[pos] (1 for ASCII), or 0
// when the byte there begins none: a stray continuation byte, a sequence cut short, an
// overlong form, a surrogate or a value beyond U+10FFFF. The reports show each byte of such a
// place escaped (README, "Bytes that are not UTF-8"), so that they are always UTF-8 themselves.
size_t Utf8SequenceAt(std::string_view text, size_t pos);

// UTF-16 text as UTF-8, with each unpaired surrogate as U+FFFD, as the system's own
// conversion gives it; for text read out of a file's bytes, where no Win32 call is made.
std::string Utf8FromUtf16(const std::u16string& text);

// A text the plug-in made too long to quote whole: its first bytes, at most limit, cut where
// a character begins (the whole text when it is no longer), and what a report says after such
// a head: " (3000000 bytes, cut)".
std::string HeadOfText(const std::string& text, size_t limit);
std::string CutSaid(size_t wholeBytes);

// The code point as UTF-8 (a surrogate too, for a reader that keeps what it was given).
void AppendUtf8(std::string& out, char32_t code);

// Rewrites text for a report: each well-formed UTF-8 sequence of two bytes or more stays as it
// is, and every other byte goes to escapeByte(byte, stray, out), stray when it is part of no
// well-formed sequence, which appends what the report shows for it.
template <typename EscapeByte>
std::string EscapeEachByte(std::string_view text, EscapeByte escapeByte) {
    std::string escaped;
    for (size_t pos = 0; pos < text.size(); ++pos) {
        unsigned char c = static_cast<unsigned char>(text[pos]);
        size_t length = c >= 0x80 ? Utf8SequenceAt(text, pos) : 0;
        if (length != 0) {
            escaped.append(text.substr(pos, length));
            pos += length - 1;
        } else {
            escapeByte(c, c >= 0x80, escaped);
        }
    }
    return escaped;
}
