#pragma once
#include <windows.h>

class Channel;

// Tells the browser what happens to the plug-in process's windows that the browser cannot
// see for itself: a WH_CALLWNDPROC hook on the plug-in's thread signals each top-level dialog
// shown and hidden or destroyed (Wine raises no window events for these), and the window a
// left press was delivered to with its hit-test code. One watch per process; install and
// remove it on the plug-in's thread.
class WindowWatch {
public:
    explicit WindowWatch(Channel& channel);
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    bool Install();
    void Remove();

private:
    static LRESULT CALLBACK CallWndProc(int code, WPARAM wParam, LPARAM lParam);

    Channel& channel;
    HHOOK hHook = nullptr;
};
