#include "testhost/pluginhost/PingWindow.h"

#include "testhost/pluginprocess/Ping.h"

PingWindow::~PingWindow() {
    if (hwnd != nullptr) DestroyWindow(hwnd);
}

bool PingWindow::Create() {
    WNDCLASSA pingClass = {};
    pingClass.lpfnWndProc = WindowProc;
    pingClass.hInstance = GetModuleHandleA(nullptr);
    pingClass.lpszClassName = kPingWindowClass;
    if (!RegisterClassA(&pingClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    hwnd = CreateWindowExA(0, kPingWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, pingClass.hInstance, nullptr);
    return hwnd != nullptr;
}

LRESULT CALLBACK PingWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPingMessage) {
        PostMessageA(reinterpret_cast<HWND>(wParam), kPingAnswerMessage, 0, lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
