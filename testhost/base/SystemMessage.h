#pragma once
#include <windows.h>

#include <string>

// The system's text for an error code, without its final full stop and line end, in UTF-8;
// "error N" when the system has none.
std::string SystemMessage(DWORD code);
