#include "testhost/desktop/PluginWindow.h"

namespace {

const char kPluginClass[] = "TessavokPluginWindow";

}  // namespace

bool RegisterWindowClass(const char* name, WNDPROC procedure, int stockBrush) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(stockBrush));
    windowClass.lpszClassName = name;
    return RegisterClassA(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CreatePluginWindow(HWND hPage, const RECT& place) {
    HINSTANCE hInstance = GetModuleHandleA(nullptr);
    if (!RegisterWindowClass(kPluginClass, DefWindowProcA, LTGRAY_BRUSH)) return nullptr;
    return CreateWindowExA(0, kPluginClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, place.left,
                           place.top, place.right - place.left, place.bottom - place.top, hPage,
                           nullptr, hInstance, nullptr);
}
