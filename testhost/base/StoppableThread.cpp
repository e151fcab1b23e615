/*
 * Runs a function on a thread of its own with a manual-reset stop event, and pumps messages until
 * a condition holds. Start ends an earlier run first, then waits until ThreadMain has signalled
 * running. Stop waits without limit for the body to return, so the body must not call it itself.
 */
#include "testhost/base/StoppableThread.h"

bool StoppableThread::Start(std::function<void(HANDLE)> threadBody) {
    Stop();
    body = std::move(threadBody);
    stopped.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    running.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!stopped || !running) return false;
    thread.Reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
    if (!thread) {
        stopped.Reset();
        return false;
    }
    // The thread's handle is waited on too, so that a thread that ends without signalling cannot
    // block Start forever.
    HANDLE waits[] = {running.Get(), thread.Get()};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    return true;
}

void StoppableThread::Stop() {
    if (!thread) return;
    SetEvent(stopped.Get());
    WaitForSingleObject(thread.Get(), INFINITE);
    thread.Reset();
    stopped.Reset();
}

DWORD WINAPI StoppableThread::ThreadMain(LPVOID pThread) {
    StoppableThread* pSelf = static_cast<StoppableThread*>(pThread);
    SetEvent(pSelf->running.Get());
    pSelf->body(pSelf->stopped.Get());
    return 0;
}

bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    // done() may come true without a message; it is looked at this often at least.
    const DWORD kLookEveryMs = 20;
    DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction survives the wrap of the tick count: start 0xFFFFFFF0 and now 0x10
        // give 32 ms.
        DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs) return false;
        DWORD left = timeoutMs - spent;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left < kLookEveryMs ? left : kLookEveryMs,
                                  QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return true;
}
