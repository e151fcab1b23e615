#pragma once
#include <windows.h>

#include <string>
#include <vector>

// A window's class name as the system holds it, in UTF-8 (also of another process); empty
// when the window is gone.
std::string WindowClassName(HWND hwnd);

// The dialogs a person would answer: top-level windows of the system's dialog class. A
// dialog used as a child control of another window is not one of them.
bool IsTopLevelDialog(HWND hwnd);

// Stands for every process where a process id is asked for (no process has id 0).
constexpr DWORD kAnyProcess = 0;

// The visible top-level dialogs of a process (or of kAnyProcess), in the system's window order.
std::vector<HWND> ShownTopLevelDialogs(DWORD processId);
