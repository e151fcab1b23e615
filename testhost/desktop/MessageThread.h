#pragma once
#include <windows.h>

#include <functional>

#include "testhost/base/Owned.h"

// A thread of the host's own with a message queue, for hooks and timers whose callbacks
// come through that queue. Start returns only once the queue exists, so nothing posted to
// the thread from then on is lost; Stop ends its message loop with WM_QUIT and waits for it.
class MessageThread {
public:
    MessageThread() = default;
    ~MessageThread();
    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;

    // Runs body on the new thread; false when no thread could be made. The body calls
    // QueueReady once it has set up what Start's caller relies on, then pumps messages until
    // it sees WM_QUIT.
    bool Start(std::function<void()> body);
    void QueueReady();
    bool Running() const { return thread.Valid(); }
    void Post(UINT message, WPARAM wParam, LPARAM lParam);
    void Stop();

private:
    static DWORD WINAPI ThreadMain(LPVOID pThread);

    std::function<void()> body;
    OwnedHandle thread;
    DWORD threadId = 0;
    OwnedHandle ready;
};
