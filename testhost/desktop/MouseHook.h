#pragma once
#include <windows.h>

#include <functional>

#include "testhost/base/Owned.h"

// The system's mouse input as a WH_MOUSE_LL hook sees it, each event before it moves the
// pointer or reaches a window. The system calls the hook through the message loop of the
// thread that installed it, so install it on a thread that pumps messages all along (a
// MessageThread's body) and remove it on that thread. A hook procedure carries no user data,
// so one hook at a time: it finds its handler through one static pointer, set by Install and
// cleared by Remove.
class MouseHook {
public:
    using Handler = std::function<void(WPARAM message, const MSLLHOOKSTRUCT& event)>;

    MouseHook() = default;
    ~MouseHook();
    MouseHook(const MouseHook&) = delete;
    MouseHook& operator=(const MouseHook&) = delete;

    // False when the system refused the hook or another one is installed.
    bool Install(Handler onEvent);
    void Remove();

private:
    static LRESULT CALLBACK LowLevelMouseProc(int code, WPARAM wParam, LPARAM lParam);

    Handler handler;
    OwnedHook hook;
};
