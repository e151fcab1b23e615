#pragma once
#include <windows.h>

#include <functional>

#include "testhost/base/Owned.h"

// A thread of testhost's own that runs until it is told to stop: its body gets the stop
// event, to wait on with whatever timeout its work needs. Stop sets the event and waits for
// the body to return. Start returns once the body runs: a thread still starting waits for
// the loader's lock, which a plug-in's DllMain may hold for as long as it likes, and a
// watch must be watching by then.
class StoppableThread {
public:
    StoppableThread() = default;
    ~StoppableThread() { Stop(); }
    StoppableThread(const StoppableThread&) = delete;
    StoppableThread& operator=(const StoppableThread&) = delete;

    // False when the thread or its event could not be made.
    bool Start(std::function<void(HANDLE stopped)> body);
    void Stop();

private:
    static DWORD WINAPI ThreadMain(LPVOID pThread);

    std::function<void(HANDLE)> body;
    OwnedHandle thread;
    OwnedHandle stopped;
    OwnedHandle running;
};

// Dispatches this thread's messages until done() holds (looked at after every message and
// every 20 ms) or timeoutMs has passed; returns whether done() held.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs);
