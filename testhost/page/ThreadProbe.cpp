#include "testhost/page/ThreadProbe.h"

#include <algorithm>

Stall StallDuring(const std::vector<ProbeWait>& waits, DWORD from, DWORD to) {
    Stall stall;
    for (const ProbeWait& wait : waits) {
        DWORD end = wait.answeredTick != 0 ? wait.answeredTick : to;
        // Ticks wrap; compare them as distances from `from`.
        long start = std::max(0L, static_cast<long>(wait.postedTick - from));
        // With from 1000 and to 1500, a wait posted at 900 and answered at 1200 runs from 0 to 200
        // and counts 200 ms.
        long stop = std::min(static_cast<long>(to - from), static_cast<long>(end - from));
        if (stop <= start) continue;
        stall.longestMs = std::max(stall.longestMs, stop - start);
        stall.totalMs += stop - start;
    }
    return stall;
}

ThreadProbe::~ThreadProbe() {
    Stop();
}

bool ThreadProbe::Start(HWND window, DWORD limitMs, std::function<void(DWORD)> unanswered) {
    Stop();
    hwnd = window;
    unansweredLimitMs = limitMs;
    onUnanswered = std::move(unanswered);
    limitReported = false;
    return thread.Start([this](HANDLE stopped) {
        while (WaitForSingleObject(stopped, kProbePeriodMs) == WAIT_TIMEOUT) PostOrCheck();
    });
}

void ThreadProbe::Stop() {
    thread.Stop();
}

void ThreadProbe::OnAnswered(void (*beatIn)(), DWORD periodMs) {
    std::lock_guard<std::mutex> guard(lock);
    beat = beatIn;
    beatPeriodMs = periodMs;
}

void ThreadProbe::PostOrCheck() {
    DWORD unanswered = 0;
    DWORD now = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        now = GetTickCount();
        if (beat != nullptr && probes.AnsweredUpTo() != beatAnswered &&
            now - beatTick >= beatPeriodMs) {
            beatAnswered = probes.AnsweredUpTo();
            beatTick = now;
            beat();
        }
        bool posted = probes.CanPost() && post(hwnd, kProbeMessage, probes.NextNumber(), 0);
        // Stamped once the probe is in the window's queue: a post the wineserver was slow to
        // take on a loaded machine is no wait of the window's.
        now = GetTickCount();
        if (posted) probes.Posted(now);
        if (!probes.Waiting()) return;
        unanswered = now - probes.UnansweredSince(now);
        if (unansweredLimitMs == 0 || unanswered <= unansweredLimitMs || limitReported ||
            !onUnanswered)
            return;
        limitReported = true;
    }
    onUnanswered(unanswered);
}

void ThreadProbe::Answer(WPARAM answered) {
    std::lock_guard<std::mutex> guard(lock);
    // Under the lock, so never before the post of the probe it answers was stamped.
    DWORD now = GetTickCount();
    ProbeWait ended;
    // A stretch that ended in the millisecond it began adds nothing to any stall; keeping it
    // would only make a long run's list longer.
    if (probes.Answered(answered, now, ended) && ended.postedTick != now) waits.push_back(ended);
}

int ThreadProbe::AwaitAnswers(int count, DWORD timeoutMs) {
    {
        std::lock_guard<std::mutex> guard(lock);
        awaitedFirst = probes.NextNumber();
    }
    int answered = 0;
    PumpMessagesUntil(
        [&]() {
            answered = AwaitedAnswers();
            return answered >= count;
        },
        timeoutMs);
    return answered;
}

int ThreadProbe::AwaitedAnswers() const {
    std::lock_guard<std::mutex> guard(lock);
    // With awaitedFirst 11 and probes answered up to 13 the count is 3; the test here keeps the
    // unsigned subtraction from wrapping.
    if (awaitedFirst == 0 || probes.AnsweredUpTo() < awaitedFirst) return 0;
    return static_cast<int>(probes.AnsweredUpTo() - awaitedFirst + 1);
}

std::vector<ProbeWait> ThreadProbe::Waits() const {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<ProbeWait> all = waits;
    if (probes.Waiting()) all.push_back({probes.UnansweredSince(GetTickCount()), 0});
    return all;
}
