#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "testhost/base/Owned.h"

// Ends a run that hangs: when Disarm has not been called within the time given, or when
// another thread has seen the run hang and called EndRun, it calls onEnd with the reason (on
// its own thread) and ends the process with exit status 1. The plug-in's thread may be stuck
// in a modal loop or worse then, so nothing else could end the run.
class Watchdog {
public:
    Watchdog() = default;
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // timeoutMs may be INFINITE: then only EndRun ends the run. False when its thread could
    // not be started; the run then has no watchdog.
    bool Arm(DWORD timeoutMs, std::function<void(const std::string& reason)> onEnd);
    void Disarm();
    // Ends the run now for the reason given, from any thread; the first reason wins.
    void EndRun(const std::string& reason);

private:
    static DWORD WINAPI ThreadMain(LPVOID pWatchdog);

    OwnedHandle thread;
    OwnedHandle disarmed;
    OwnedHandle endNow;
    LONG endClaimed = 0;
    std::string endReason;
    DWORD timeoutMs = 0;
    std::function<void(const std::string&)> onEnd;
};
