/*
 * Creates a plain overlapped window and counts the left presses it receives, apart from those
 * refused while it is disabled. The object's address travels through CreateWindowExA into
 * GWLP_USERDATA, where the window procedure picks it up.
 */
#include "tests/dialogtest/OwnerWindow.h"

namespace {
const char kClassName[] = "TessavokTestOwner";
}

OwnerWindow::OwnerWindow(const RECT& rect) {
    static bool registered = false;
    // The window class is shared by later windows; if registration fails the flag stays false and
    // the next window tries again.
    if (!registered) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = WndProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = kClassName;
        registered = RegisterClassA(&windowClass) != 0;
    }
    window.Reset(CreateWindowExA(0, kClassName, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 rect.left, rect.top, rect.right - rect.left,
                                 rect.bottom - rect.top, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), this));
    UpdateWindow(window.Get());
}

LRESULT CALLBACK OwnerWindow::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const CREATESTRUCTA* pCreate = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pCreate->lpCreateParams));
    }
    OwnerWindow* pOwner = reinterpret_cast<OwnerWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // Null for messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO.
    if (pOwner != nullptr) {
        // HTERROR is -2 while LOWORD is unsigned, so the cast to 0xFFFE is needed for a match.
        if (message == WM_SETCURSOR && LOWORD(lParam) == static_cast<WORD>(HTERROR) &&
            HIWORD(lParam) == WM_LBUTTONDOWN) {
            ++pOwner->refusedPresses;
        } else if (message == WM_LBUTTONDOWN) {
            ++pOwner->presses;
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void PumpMessagesFor(DWORD ms) {
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return;
        // Wakes early for input, so only the remainder is waited for: of 100 ms, woken after 30,
        // the next wait is at most 70.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}
