#include "testhost/pluginhost/PingWindow.h"

#include "testhost/base/MessageWindow.h"
#include "testhost/pluginprocess/Ping.h"

PingWindow::~PingWindow() {
    if (hwnd != nullptr) DestroyWindow(hwnd);
}

bool PingWindow::Create() {
    hwnd = CreateMessageWindow(kPingWindowClass, WindowProc, this);
    return hwnd != nullptr;
}

LRESULT CALLBACK PingWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPingMessage) {
        PostMessageA(reinterpret_cast<HWND>(wParam), kPingAnswerMessage, 0, lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
