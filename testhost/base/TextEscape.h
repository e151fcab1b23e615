#pragma once
#include <string>
#include <string_view>

// Text for the text report and the progress lines, always UTF-8 whatever the bytes: control
// characters escaped the C way (\r, \n, \t, \xNN), and each byte that is not part of
// well-formed UTF-8 as \xNN. EscapeText escapes '"' and '\\' too, for text shown in quotes.
std::string EscapeText(std::string_view text);
std::string EscapeControls(std::string_view text);
