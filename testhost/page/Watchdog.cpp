#include "testhost/page/Watchdog.h"

Watchdog::~Watchdog() { Disarm(); }

bool Watchdog::Arm(DWORD timeout, std::function<void(const std::string&)> end) {
    Disarm();
    timeoutMs = timeout;
    onEnd = std::move(end);
    endClaimed = 0;
    disarmed.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    endNow.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!disarmed || !endNow) return false;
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
    endNow.Reset();
}

void Watchdog::EndRun(const std::string& reason) {
    if (!thread || InterlockedExchange(&endClaimed, 1) != 0) return;
    endReason = reason;
    SetEvent(endNow.Get());
}

DWORD WINAPI Watchdog::ThreadMain(LPVOID pWatchdog) {
    Watchdog* pSelf = static_cast<Watchdog*>(pWatchdog);
    HANDLE events[] = {pSelf->disarmed.Get(), pSelf->endNow.Get()};
    DWORD woken = WaitForMultipleObjects(2, events, FALSE, pSelf->timeoutMs);
    if (woken == WAIT_OBJECT_0) return 0;
    // A timeout wins only when no thread has claimed the end with a reason of its own.
    if (woken == WAIT_TIMEOUT && InterlockedExchange(&pSelf->endClaimed, 1) != 0) {
        WaitForSingleObject(pSelf->endNow.Get(), INFINITE);
        woken = WAIT_OBJECT_0 + 1;
    }
    std::string reason = woken == WAIT_OBJECT_0 + 1
                             ? pSelf->endReason
                             : "the run did not finish within " + std::to_string(pSelf->timeoutMs / 1000) + " s; giving up";
    if (pSelf->onEnd) pSelf->onEnd(reason);
    ExitProcess(1);
}
