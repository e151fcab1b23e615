/*
 * Creates the plug-in's child window, registering its class on the way. Both steps use the
 * wide-character API, with names widened from the narrow strings.
 */
#include "testhost/desktop/PluginWindow.h"

#include "testhost/base/WidePath.h"

namespace {

const char kPluginClass[] = "TessavokPluginWindow";

}  // namespace

bool RegisterWindowClass(const char* name, WNDPROC procedure, int stockBrush) {
    // Kept in a variable because lpszClassName points into it until RegisterClassW has run.
    std::wstring wideName = Widen(name);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(stockBrush));
    windowClass.lpszClassName = wideName.c_str();
    // An existing class counts as success, which lets CreatePluginWindow run repeatedly; the class
    // then keeps its first procedure and brush.
    return RegisterClassW(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CreatePluginWindow(HWND hPage, const RECT& place) {
    HINSTANCE hInstance = GetModuleHandleW(nullptr);
    if (!RegisterWindowClass(kPluginClass, DefWindowProcW, LTGRAY_BRUSH)) return nullptr;
    // Takes a width and height, not corners: a place of (10, 20, 110, 70) gives 100 by 50 at (10,
    // 20).
    return CreateWindowExW(0, Widen(kPluginClass).c_str(), L"",
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, place.left, place.top,
                           place.right - place.left, place.bottom - place.top, hPage, nullptr,
                           hInstance, nullptr);
}
