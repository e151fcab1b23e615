/*
 * Answers each ping with a message posted to the window named in wParam, carrying the current tick
 * count and the ping's own lParam unchanged.
 */
#include "testhost/pluginhost/PingWindow.h"

#include "testhost/base/MessageWindow.h"
#include "testhost/seam/Ping.h"

bool PingWindow::Create() {
    window = CreateMessageWindow(seam::kPingWindowClass, WindowProc, this);
    return window.Valid();
}

LRESULT CALLBACK PingWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == seam::kPingMessage) {
        PostMessageA(reinterpret_cast<HWND>(wParam), seam::kPingAnswerMessage, GetTickCount(),
                     lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
