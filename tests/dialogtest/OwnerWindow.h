#pragma once
#include <windows.h>

#include "testhost/base/Owned.h"

// A visible top-level window on the test's thread, standing in for the browser window that
// has the foreground when page script calls TestDlg. It counts the mouse messages the
// injected click brings it.
class OwnerWindow {
public:
    explicit OwnerWindow(const RECT& rect);
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;

    HWND Handle() const { return window.Get(); }
    // WM_SETCURSOR with HTERROR for a left press: a click on the window while it is disabled.
    int RefusedPresses() const { return refusedPresses; }
    // WM_LBUTTONDOWN: a click that reached the window while it was enabled.
    int Presses() const { return presses; }

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    OwnedUserDataWindow window;  // the procedure finds this object in GWLP_USERDATA
    int refusedPresses = 0;
    int presses = 0;
};

// Dispatches the calling thread's messages for about that long.
void PumpMessagesFor(DWORD ms);
