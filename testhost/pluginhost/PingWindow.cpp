#include "testhost/pluginhost/PingWindow.h"

#include "testhost/base/MessageWindow.h"
#include "testhost/seam/Ping.h"

PingWindow::~PingWindow() {
    if (hwnd != nullptr) DestroyWindow(hwnd);
}

bool PingWindow::Create() {
    hwnd = CreateMessageWindow(seam::kPingWindowClass, WindowProc, this);
    return hwnd != nullptr;
}

LRESULT CALLBACK PingWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == seam::kPingMessage) {
        PostMessageA(reinterpret_cast<HWND>(wParam), seam::kPingAnswerMessage, 0, lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
