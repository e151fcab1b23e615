#pragma once
#include <windows.h>

// The library's instance handle, kept by DllMain at process attach; its resources hold the
// dialog templates.
extern HINSTANCE gModuleHandle;
