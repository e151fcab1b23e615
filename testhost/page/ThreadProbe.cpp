#include "testhost/page/ThreadProbe.h"

#include <algorithm>

Stall StallDuring(const std::vector<ProbeWait>& waits, DWORD from, DWORD to) {
    Stall stall;
    for (const ProbeWait& wait : waits) {
        DWORD end = wait.answeredTick != 0 ? wait.answeredTick : to;
        // Ticks wrap; compare them as distances from `from`.
        long start = std::max(0L, static_cast<long>(wait.postedTick - from));
        long stop = std::min(static_cast<long>(to - from), static_cast<long>(end - from));
        if (stop <= start) continue;
        stall.longestMs = std::max(stall.longestMs, stop - start);
        stall.totalMs += stop - start;
    }
    return stall;
}

ThreadProbe::~ThreadProbe() { Stop(); }

bool ThreadProbe::Start(HWND window, DWORD limitMs, std::function<void(DWORD)> unanswered) {
    Stop();
    hwnd = window;
    unansweredLimitMs = limitMs;
    onUnanswered = std::move(unanswered);
    limitReported = false;
    stopped.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!stopped) return false;
    thread.Reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
    if (!thread) stopped.Reset();
    return thread.Valid();
}

void ThreadProbe::Stop() {
    if (!thread) return;
    SetEvent(stopped.Get());
    WaitForSingleObject(thread.Get(), INFINITE);
    thread.Reset();
    stopped.Reset();
}

DWORD WINAPI ThreadProbe::ThreadMain(LPVOID pProbe) {
    ThreadProbe* pSelf = static_cast<ThreadProbe*>(pProbe);
    while (WaitForSingleObject(pSelf->stopped.Get(), kProbePeriodMs) == WAIT_TIMEOUT) pSelf->PostOrCheck();
    return 0;
}

void ThreadProbe::PostOrCheck() {
    DWORD now = GetTickCount();
    DWORD unanswered = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (probes.CanPost() && PostMessageA(hwnd, kProbeMessage, probes.NextNumber(), 0)) probes.Posted(now);
        if (!probes.Waiting()) return;
        unanswered = now - probes.UnansweredSince(now);
        if (unansweredLimitMs == 0 || unanswered <= unansweredLimitMs || limitReported || !onUnanswered) return;
        limitReported = true;
    }
    onUnanswered(unanswered);
}

void ThreadProbe::Answer(WPARAM answered) {
    DWORD now = GetTickCount();
    std::lock_guard<std::mutex> guard(lock);
    ProbeWait ended;
    // A stretch that ended in the millisecond it began adds nothing to any stall; keeping it
    // would only make a long run's list longer.
    if (probes.Answered(answered, now, ended) && ended.postedTick != now) waits.push_back(ended);
}

int ThreadProbe::AwaitAnswers(int count, DWORD timeoutMs) {
    uintptr_t first;
    {
        std::lock_guard<std::mutex> guard(lock);
        first = probes.NextNumber();
    }
    DWORD start = GetTickCount();
    int answered = 0;
    while (answered < count) {
        DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - spent, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        std::lock_guard<std::mutex> guard(lock);
        answered = probes.AnsweredUpTo() >= first ? static_cast<int>(probes.AnsweredUpTo() - first + 1) : 0;
    }
    return answered;
}

std::vector<ProbeWait> ThreadProbe::Waits() const {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<ProbeWait> all = waits;
    if (probes.Waiting()) all.push_back({probes.UnansweredSince(GetTickCount()), 0});
    return all;
}
