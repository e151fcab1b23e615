#pragma once
#include <windows.h>

#include <functional>

#include "testhost/base/StoppableThread.h"

// Ends a run that hangs: when Disarm has not been called within the time given, it calls
// onExpiry (on its own thread) and ends the process with exit status 1. The plug-in's thread
// may be stuck in a modal loop then, so nothing else could end the run.
class Watchdog {
public:
    Watchdog() = default;
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // False when its thread could not be started; the run then has no watchdog.
    bool Arm(DWORD timeoutMs, std::function<void()> onExpiry);
    void Disarm();

private:
    StoppableThread thread;
};
