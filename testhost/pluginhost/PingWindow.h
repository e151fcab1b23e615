#pragma once
#include <windows.h>

#include "testhost/base/Owned.h"

// The plug-in process's answer to the browser's pings (Ping.h): a message-only window of the
// thread that makes it, which must be the thread that makes the plug-in's calls.
class PingWindow {
public:
    PingWindow() = default;
    PingWindow(const PingWindow&) = delete;
    PingWindow& operator=(const PingWindow&) = delete;

    bool Create();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    OwnedUserDataWindow window;
};
