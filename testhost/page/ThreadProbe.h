#pragma once
#include <windows.h>

#include <functional>
#include <mutex>
#include <vector>

#include "testhost/base/StoppableThread.h"
#include "testhost/desktop/ProbeQueue.h"

// The waits of the probes as they overlap the stretch from..to (ticks); a wait still open
// counts as open until `to`.
Stall StallDuring(const std::vector<ProbeWait>& waits, DWORD from, DWORD to);

// Probes whether the browser window's thread still dispatches its messages, as a page that
// posts itself a message every period and notes when it runs: a thread of the probe's own
// posts the probe message to the window every kProbePeriodMs, and the window answers each
// when its thread dispatches it (a modal dialog's loop on that thread included). The thread
// posts rather than the window's own timer, because a thread that dispatches nothing posts
// nothing either.
// An answer settles the probes posted before it too (ProbeQueue).
class ThreadProbe {
public:
    static constexpr DWORD kProbePeriodMs = 20;
    // The message the window answers with Answer(wParam).
    static const UINT kProbeMessage = WM_APP + 0x51;
    // How many may wait in the queue of a thread that dispatches nothing.
    static const size_t kMostWaiting = 64;

    ThreadProbe() = default;
    ~ThreadProbe();
    ThreadProbe(const ThreadProbe&) = delete;
    ThreadProbe& operator=(const ThreadProbe&) = delete;

    // Starts probing hwnd. When the thread has left its probes unanswered for longer than
    // unansweredLimitMs (0: no limit), onUnanswered is called once, on the probe's thread,
    // with that time so far.
    bool Start(HWND hwnd, DWORD unansweredLimitMs,
               std::function<void(DWORD waitedMs)> onUnanswered);
    // How the probe is posted (PostMessageA); before Start, for a test of a post that the
    // system is slow to take.
    using PostFunction = std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>;
    void SetPost(PostFunction postIn) { post = std::move(postIn); }
    void Stop();
    // Called on the probe's thread, at most every beatPeriodMs, when the window has answered
    // a probe since the last call: a sign of life that a thread which dispatches nothing
    // cannot give. It must not use the heap (a plug-in may hold its lock). Null for none.
    void OnAnswered(void (*beat)(), DWORD beatPeriodMs);

    // The window's side: the probe numbered sequence was dispatched now.
    void Answer(WPARAM sequence);
    // Dispatches this thread's messages until `count` probes posted from now on were
    // answered (or settled), or timeoutMs passed; returns the number answered. Called on the
    // window's thread to see that it is answering, after the plug-in's calls.
    int AwaitAnswers(int count, DWORD timeoutMs);
    // For a run cut short from another thread: how many the AwaitAnswers under way (or the
    // last one) has seen answered so far.
    int AwaitedAnswers() const;

    // Every stretch so far, one still lasting last with answeredTick 0.
    std::vector<ProbeWait> Waits() const;

private:
    void PostOrCheck();

    mutable std::mutex lock;
    HWND hwnd = nullptr;
    PostFunction post = [](HWND to, UINT message, WPARAM wParam, LPARAM lParam) {
        return PostMessageA(to, message, wParam, lParam);
    };
    StoppableThread thread;
    DWORD unansweredLimitMs = 0;
    std::function<void(DWORD)> onUnanswered;
    bool limitReported = false;
    ProbeQueue probes{kMostWaiting};
    std::vector<ProbeWait> waits;
    uintptr_t awaitedFirst = 0;  // the first probe AwaitAnswers counts; 0 before it runs
    void (*beat)() = nullptr;
    DWORD beatPeriodMs = 0;
    uintptr_t beatAnswered = 0;  // the last probe answered at the last beat
    DWORD beatTick = 0;
};
