#pragma once
#include <windows.h>

#include <vector>

#include "testhost/record/WindowRecord.h"

// A window belongs to a module when it was made with the module as its instance, or is of a
// class the module registered.
bool IsWindowOfModule(HWND hwnd, HMODULE hModule);

// The top-level windows of this process that belong to a module, hidden ones too.
std::vector<WindowRecord> TopLevelWindowsOf(HMODULE hModule);
