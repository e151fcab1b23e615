#pragma once
#include <windows.h>

#include <string>

#include "testhost/record/Names.h"

// A window's title as the system holds it now, in UTF-8 (also of another process); its
// class name is WindowClassName (desktop/DialogWindows.h). The record keeps both as they
// were when the window was seen.
std::string WindowTitle(HWND hwnd);
