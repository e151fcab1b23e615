#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "testhost/base/WindowText.h"

// A top-level window (not a child, not a message-only window, not the system's input method
// window of the thread) that this program did not make: neither its instance nor its class's
// module is the program's executable.
bool IsTopLevelWindowNotOurs(HWND hwnd);

// The dialogs a person would answer: top-level windows of the system's dialog class. A
// dialog used as a child control of another window is not one of them.
bool IsTopLevelDialog(HWND hwnd);

// Stands for every process where a process id is asked for (no process has id 0).
constexpr DWORD kAnyProcess = 0;

// The visible top-level dialogs of a process (or of kAnyProcess), in the system's window order.
std::vector<HWND> ShownTopLevelDialogs(DWORD processId);
