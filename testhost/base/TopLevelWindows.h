#pragma once
#include <windows.h>

#include <string>
#include <vector>

// A top-level window as a report names it.
struct WindowRecord {
    std::string className;
    std::string title;
};

// The top-level windows of this process that belong to a module: made with it as their
// instance, or of a class it registered. Hidden ones too.
std::vector<WindowRecord> TopLevelWindowsOf(HMODULE hModule);
