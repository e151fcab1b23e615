#include "instance/PluginInstance.h"

// The plug-in draws nothing and handles no input of its own; the window it was given only
// needs to stay a well-behaved window while the plug-in holds it.
LRESULT CALLBACK PluginWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
