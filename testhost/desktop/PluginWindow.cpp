#include "testhost/desktop/PluginWindow.h"

namespace {

const char kPluginClass[] = "TessavokPluginWindow";

bool RegisterPluginClass(HINSTANCE hInstance) {
    WNDCLASSA pluginClass = {};
    pluginClass.lpfnWndProc = DefWindowProcA;
    pluginClass.hInstance = hInstance;
    pluginClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    pluginClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    pluginClass.lpszClassName = kPluginClass;
    return RegisterClassA(&pluginClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

HWND CreatePluginWindow(HWND hPage, const RECT& place) {
    HINSTANCE hInstance = GetModuleHandleA(nullptr);
    if (!RegisterPluginClass(hInstance)) return nullptr;
    return CreateWindowExA(0, kPluginClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, place.left, place.top,
                           place.right - place.left, place.bottom - place.top, hPage, nullptr, hInstance, nullptr);
}
