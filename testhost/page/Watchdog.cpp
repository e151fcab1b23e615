#include "testhost/page/Watchdog.h"

Watchdog::~Watchdog() { Disarm(); }

bool Watchdog::Arm(DWORD timeout, std::function<void()> expiry) {
    Disarm();
    timeoutMs = timeout;
    onExpiry = std::move(expiry);
    disarmed.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!disarmed) return false;
    thread.Reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
    if (!thread) disarmed.Reset();
    return thread.Valid();
}

void Watchdog::Disarm() {
    if (!thread) return;
    SetEvent(disarmed.Get());
    WaitForSingleObject(thread.Get(), INFINITE);
    thread.Reset();
    disarmed.Reset();
}

DWORD WINAPI Watchdog::ThreadMain(LPVOID pWatchdog) {
    Watchdog* pSelf = static_cast<Watchdog*>(pWatchdog);
    if (WaitForSingleObject(pSelf->disarmed.Get(), pSelf->timeoutMs) == WAIT_TIMEOUT) {
        if (pSelf->onExpiry) pSelf->onExpiry();
        ExitProcess(1);
    }
    return 0;
}
