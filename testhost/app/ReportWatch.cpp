/*
 * Runs the report writer on its own thread and waits for it no longer than a tick deadline. Both
 * threads share one heap block, which the destructor keeps alive by joining first. After a timeout
 * only the atomic progress is read, since status may still be being written.
 */
#include "testhost/app/ReportWatch.h"

#include <utility>

ReportWatch::ReportWatch(std::function<int(ReportProgress&)> make) : shared(new Shared) {
    shared->make = std::move(make);
    std::fegetenv(&shared->floating);
    thread.Reset(CreateThread(nullptr, 0, ThreadMain, shared.get(), 0, nullptr));
    // Without a thread of its own the writing is done here, unwatched.
    if (!thread) shared->status = shared->make(shared->progress);
}

ReportWatch::~ReportWatch() {
    if (thread) WaitForSingleObject(thread.Get(), INFINITE);
}

DWORD WINAPI ReportWatch::ThreadMain(LPVOID pShared) {
    Shared* pState = static_cast<Shared*>(pShared);
    std::fesetenv(&pState->floating);
    pState->status = pState->make(pState->progress);
    return 0;
}

ReportWatch::Outcome ReportWatch::Await(DWORD deadlineTick, int fallbackStatus) {
    if (!thread) return {false, shared->status};
    DWORD now = GetTickCount();
    // The signed difference survives the tick counter's wrap: deadline 5 and now 0xFFFFFFF0 leave
    // 21 ms.
    DWORD left = static_cast<LONG>(deadlineTick - now) > 0 ? deadlineTick - now : 0;
    if (WaitForSingleObject(thread.Get(), left) == WAIT_OBJECT_0) return {false, shared->status};
    int verdict = shared->progress.verdict;
    return {true, verdict >= 0 ? verdict : fallbackStatus};
}
