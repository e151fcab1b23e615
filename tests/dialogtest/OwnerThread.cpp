#include "tests/dialogtest/OwnerThread.h"

#include <memory>

#include "tests/dialogtest/OwnerWindow.h"

namespace {

// Posted to the thread: wParam is the index of the window to bring forward.
const UINT kBringToFront = WM_APP + 1;
const DWORD kForegroundWaitMs = 1000;
const DWORD kLookEveryMs = 5;

bool WaitForForeground(HWND hwnd) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kForegroundWaitMs;) {
        if (GetForegroundWindow() == hwnd) return true;
        Sleep(kLookEveryMs);
    }
    return GetForegroundWindow() == hwnd;
}

}  // namespace

OwnerThread::OwnerThread(std::vector<RECT> windowRects) : rects(std::move(windowRects)) {
    hReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    hThread = CreateThread(nullptr, 0, ThreadMain, this, 0, &threadId);
    WaitForSingleObject(hReady, INFINITE);
    if (!windows.empty()) WaitForForeground(windows[0]);
}

OwnerThread::~OwnerThread() {
    PostThreadMessageA(threadId, WM_QUIT, 0, 0);
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
    CloseHandle(hReady);
}

bool OwnerThread::BringToFront(size_t index) const {
    PostThreadMessageA(threadId, kBringToFront, index, 0);
    return WaitForForeground(windows[index]);
}

DWORD WINAPI OwnerThread::ThreadMain(LPVOID pOwnerThread) {
    static_cast<OwnerThread*>(pOwnerThread)->Run();
    return 0;
}

void OwnerThread::Run() {
    std::vector<std::unique_ptr<OwnerWindow>> owned;
    for (const RECT& rect : rects) {
        owned.push_back(std::make_unique<OwnerWindow>(rect));
        windows.push_back(owned.back()->Handle());
    }
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here on
    if (!windows.empty()) SetForegroundWindow(windows[0]);
    SetEvent(hReady);
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == nullptr && msg.message == kBringToFront) {
            SetForegroundWindow(windows[msg.wParam]);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
