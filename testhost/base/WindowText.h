#pragma once
#include <windows.h>

#include <string>

// A window's class name and title as the system holds them, in UTF-8 (also of another
// process); empty when the window is gone.
std::string WindowClassName(HWND hwnd);
std::string WindowTitle(HWND hwnd);
