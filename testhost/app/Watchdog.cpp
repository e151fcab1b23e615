/*
 * Ends the process with status 1 unless Disarm comes within the timeout.
 */
#include "testhost/app/Watchdog.h"

Watchdog::~Watchdog() { Disarm(); }

void Watchdog::Arm(DWORD timeout, std::function<void()> expiry) {
    // An earlier wait must finish first, as its thread reads the fields replaced below.
    Disarm();
    timeoutMs = timeout;
    onExpiry = std::move(expiry);
    hDisarmed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    hThread = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
}

void Watchdog::Disarm() {
    if (hThread == nullptr) return;
    SetEvent(hDisarmed);
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
    CloseHandle(hDisarmed);
    hThread = nullptr;
    hDisarmed = nullptr;
}

DWORD WINAPI Watchdog::ThreadMain(LPVOID pWatchdog) {
    Watchdog* pSelf = static_cast<Watchdog*>(pWatchdog);
    if (WaitForSingleObject(pSelf->hDisarmed, pSelf->timeoutMs) == WAIT_TIMEOUT) {
        // This runs on the watchdog's thread, so the callback must not call Disarm, which would
        // wait for itself.
        if (pSelf->onExpiry) pSelf->onExpiry();
        ExitProcess(1);
    }
    return 0;
}
