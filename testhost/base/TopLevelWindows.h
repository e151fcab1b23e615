#pragma once
#include <windows.h>

#include <string>
#include <vector>

// A top-level window as a report names it.
struct WindowRecord {
    std::string className;
    std::string title;
};

// A window belongs to a module when it was made with the module as its instance, or is of a
// class the module registered.
bool IsWindowOfModule(HWND hwnd, HMODULE hModule);

// The top-level windows of this process that belong to a module, hidden ones too.
std::vector<WindowRecord> TopLevelWindowsOf(HMODULE hModule);
