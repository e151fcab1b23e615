#pragma once
#include <windows.h>

#include <string>

// The system's text for an error code, without the trailing period and line end.
std::string SystemMessage(DWORD code);
