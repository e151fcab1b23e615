/*
 * Runs a body on a thread that has a message queue. Start blocks until the body calls QueueReady,
 * so every body must do so. Stop posts WM_QUIT and waits, so the body's loop must end on that
 * message.
 */
#include "testhost/app/MessageThread.h"

#include <utility>

MessageThread::~MessageThread() { Stop(); }

bool MessageThread::Start(std::function<void()> bodyIn) {
    body = std::move(bodyIn);
    hReady = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    hThread = CreateThread(nullptr, 0, ThreadMain, this, 0, &threadId);
    if (hThread == nullptr) return false;
    WaitForSingleObject(hReady, INFINITE);
    return true;
}

void MessageThread::QueueReady() {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // a thread's queue exists once it asks for a message
    SetEvent(hReady);
}

void MessageThread::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    PostThreadMessageA(threadId, message, wParam, lParam);
}

void MessageThread::Stop() {
    if (hThread == nullptr) return;
    PostThreadMessageA(threadId, WM_QUIT, 0, 0);
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
    CloseHandle(hReady);
    // The null handle makes a second Stop, such as the destructor's, return at once.
    hThread = nullptr;
    hReady = nullptr;
}

DWORD WINAPI MessageThread::ThreadMain(LPVOID pThread) {
    static_cast<MessageThread*>(pThread)->body();
    return 0;
}
