#pragma once
#include <string>
#include <vector>

// testhost keeps text, paths included, in UTF-8, and hands paths to the system's
// wide-character functions, so that any name a file system holds can be reached.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);  // to UTF-8

// The program's command line as the system holds it, in UTF-8, the program's own name
// first: main's argv, the ANSI one, loses every character outside the code page.
std::vector<std::string> ProgramArguments();
// Pointers to the texts of args and a null pointer after them, as main's argv; valid while
// args is unchanged.
std::vector<char*> ArgvOf(std::vector<std::string>& args);
