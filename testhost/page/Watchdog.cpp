/*
 * The thread sleeps on its stop handle, so Disarm wakes it early and only a timeout leads to
 * ExitProcess.
 */
#include "testhost/page/Watchdog.h"

Watchdog::~Watchdog() {
    Disarm();
}

bool Watchdog::Arm(DWORD timeoutMs, std::function<void()> onExpiry) {
    return thread.Start([timeoutMs, onExpiry](HANDLE disarmed) {
        if (WaitForSingleObject(disarmed, timeoutMs) != WAIT_TIMEOUT) return;
        if (onExpiry) onExpiry();
        ExitProcess(1);
    });
}

void Watchdog::Disarm() {
    thread.Stop();
}
