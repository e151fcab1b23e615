#pragma once
#include <string>

// testhost keeps text, paths included, in UTF-8, and hands paths to the system's
// wide-character functions, so that any name a file system holds can be reached.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);  // to UTF-8
