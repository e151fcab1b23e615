/*
 * Runs a caller's function on a thread whose message queue is known to exist before Start returns.
 * The body signals through QueueReady, Post then reaches its queue, and Stop quits and joins it.
 */
#include "testhost/desktop/MessageThread.h"

#include <utility>

MessageThread::~MessageThread() {
    Stop();
}

bool MessageThread::Start(std::function<void()> bodyIn) {
    body = std::move(bodyIn);
    ready.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!ready) return false;
    thread.Reset(CreateThread(nullptr, 0, ThreadMain, this, 0, &threadId));
    if (!thread) {
        ready.Reset();
        return false;
    }
    // Waits without limit, so a body that never calls QueueReady blocks Start's caller for good.
    WaitForSingleObject(ready.Get(), INFINITE);
    return true;
}

void MessageThread::QueueReady() {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0,
                 PM_NOREMOVE);  // a thread's queue exists once it asks for a message
    SetEvent(ready.Get());
}

void MessageThread::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    PostThreadMessageA(threadId, message, wParam, lParam);
}

void MessageThread::Stop() {
    // Makes a second Stop, such as the destructor's, do nothing.
    if (!thread) return;
    PostThreadMessageA(threadId, WM_QUIT, 0, 0);
    // Must not run on the thread itself, which would wait for its own end.
    WaitForSingleObject(thread.Get(), INFINITE);
    thread.Reset();
    ready.Reset();
}

DWORD WINAPI MessageThread::ThreadMain(LPVOID pThread) {
    static_cast<MessageThread*>(pThread)->body();
    return 0;
}
