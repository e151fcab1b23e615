#pragma once
#include <windows.h>

#include <vector>

#include "testhost/desktop/MessageThread.h"

// Top-level windows that belong to a thread of their own, which keeps dispatching messages
// while the dialog test blocks the test's thread: a browser window that another thread owns.
// The first window is in the foreground once the constructor returns.
class OwnerThread {
public:
    explicit OwnerThread(std::vector<RECT> rects);
    ~OwnerThread();
    OwnerThread(const OwnerThread&) = delete;
    OwnerThread& operator=(const OwnerThread&) = delete;

    HWND Window(size_t index) const { return windows[index]; }

    // Brings a window to the foreground from its own thread, from any thread; true once
    // GetForegroundWindow shows it (within a second).
    bool BringToFront(size_t index);

private:
    void Run();

    std::vector<RECT> rects;
    std::vector<HWND> windows;
    MessageThread thread;
};
