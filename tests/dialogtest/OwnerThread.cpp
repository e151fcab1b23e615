/*
 * Runs a message loop on a separate thread that owns the windows. Run creates them and fills the
 * handle list before it reports the queue ready, and the constructor reads that list as soon as
 * Start returns. Later requests arrive as posted thread messages carrying an index.
 */
#include "tests/dialogtest/OwnerThread.h"

#include <memory>

#include "tests/dialogtest/OwnerWindow.h"

namespace {

// Posted to the thread: wParam is the index of the window to bring forward.
const UINT kBringToFront = WM_APP + 1;
const DWORD kForegroundWaitMs = 1000;
const DWORD kLookEveryMs = 5;

bool WaitForForeground(HWND hwnd) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    for (DWORD start = GetTickCount(); GetTickCount() - start < kForegroundWaitMs;) {
        if (GetForegroundWindow() == hwnd) return true;
        Sleep(kLookEveryMs);
    }
    return GetForegroundWindow() == hwnd;
}

}  // namespace

OwnerThread::OwnerThread(std::vector<RECT> windowRects) : rects(std::move(windowRects)) {
    thread.Start([this]() { Run(); });
    if (!windows.empty()) WaitForForeground(windows[0]);
}

OwnerThread::~OwnerThread() {
    thread.Stop();
}

bool OwnerThread::BringToFront(size_t index) {
    thread.Post(kBringToFront, index, 0);
    return WaitForForeground(windows[index]);
}

void OwnerThread::Run() {
    // Kept on this thread's stack because a window can be destroyed only by the thread that
    // created it.
    std::vector<std::unique_ptr<OwnerWindow>> owned;
    for (const RECT& rect : rects) {
        owned.push_back(std::make_unique<OwnerWindow>(rect));
        windows.push_back(owned.back()->Handle());
    }
    if (!windows.empty()) SetForegroundWindow(windows[0]);
    thread.QueueReady();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // A thread message has no window, so DispatchMessage would not deliver it anywhere.
        if (msg.hwnd == nullptr && msg.message == kBringToFront) {
            SetForegroundWindow(windows[msg.wParam]);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
