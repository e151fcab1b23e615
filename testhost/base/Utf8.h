#pragma once
#include <cstddef>
#include <string>

// The length of the well-formed UTF-8 sequence that begins at text[pos] (1 for ASCII), or 0
// when the byte there begins none: a stray continuation byte, a sequence cut short, an
// overlong form, a surrogate or a value beyond U+10FFFF. The reports show each byte of such a
// place escaped (README, "Bytes that are not UTF-8"), so that they are always UTF-8 themselves.
size_t Utf8SequenceAt(const std::string& text, size_t pos);
