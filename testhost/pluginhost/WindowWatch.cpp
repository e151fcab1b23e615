#include "testhost/pluginhost/WindowWatch.h"

#include "testhost/desktop/DialogWindows.h"
#include "testhost/pluginprocess/Channel.h"

namespace {

Channel* gWatchChannel = nullptr;

void SignalDialog(wire::Operation operation, HWND hwnd) {
    WireWriter body;
    body.Handle(hwnd).U32(GetTickCount());
    gWatchChannel->Signal(operation, body);
}

}  // namespace

WindowWatch::WindowWatch(Channel& channelIn) : channel(channelIn) {}

WindowWatch::~WindowWatch() { Remove(); }

bool WindowWatch::Install() {
    gWatchChannel = &channel;
    hHook = SetWindowsHookExA(WH_CALLWNDPROC, CallWndProc, nullptr, GetCurrentThreadId());
    return hHook != nullptr;
}

void WindowWatch::Remove() {
    if (hHook == nullptr) return;
    UnhookWindowsHookEx(hHook);
    hHook = nullptr;
    gWatchChannel = nullptr;
}

LRESULT CALLBACK WindowWatch::CallWndProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && gWatchChannel != nullptr) {
        const CWPSTRUCT* pMessage = reinterpret_cast<const CWPSTRUCT*>(lParam);
        switch (pMessage->message) {
        case WM_WINDOWPOSCHANGED: {
            const WINDOWPOS* pPos = reinterpret_cast<const WINDOWPOS*>(pMessage->lParam);
            if ((pPos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && IsTopLevelDialog(pMessage->hwnd)) {
                SignalDialog(pPos->flags & SWP_SHOWWINDOW ? wire::Operation::DialogShown : wire::Operation::DialogClosed,
                             pMessage->hwnd);
            }
            break;
        }
        case WM_NCDESTROY:
            if (IsTopLevelDialog(pMessage->hwnd)) SignalDialog(wire::Operation::DialogClosed, pMessage->hwnd);
            break;
        case WM_SETCURSOR:
            if (HIWORD(pMessage->lParam) == WM_LBUTTONDOWN) {
                char className[64] = {};
                GetClassNameA(pMessage->hwnd, className, sizeof className);
                WireWriter body;
                body.Handle(pMessage->hwnd).I32(static_cast<short>(LOWORD(pMessage->lParam))).String(className);
                gWatchChannel->Signal(wire::Operation::PressTarget, body);
            }
            break;
        default:
            break;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
