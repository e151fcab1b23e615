#pragma once
#include <windows.h>

#include <vector>

// The dialogs a person would answer: top-level windows of the system's dialog class. A
// dialog used as a child control of another window is not one of them.
bool IsTopLevelDialog(HWND hwnd);

// The visible top-level dialogs of a process, in the system's window order.
std::vector<HWND> ShownTopLevelDialogs(DWORD processId);
