#pragma once
#include <windows.h>

#include <cstdint>
#include <deque>
#include <utility>

#include "testhost/record/Probes.h"

// The bookkeeping of probes posted to a thread's window and answered as the thread
// dispatches them: the browser window's probes and the pings of the plug-in process. An
// answer settles every probe posted before it too: a posted message can be dropped without
// being dispatched (under Wine, a dialog ended by a message sent from another process drops
// the next message its loop takes), and a later probe answered shows that the thread was
// dispatching all the same. Not thread-safe: its owner locks.
class ProbeQueue {
public:
    // At most mostWaiting probes wait at a time, so a stuck thread finds no flood.
    explicit ProbeQueue(size_t mostWaiting) : mostWaiting(mostWaiting) {}

    bool CanPost() const { return waiting.size() < mostWaiting; }
    // The number the next probe carries; Posted records it once it has gone.
    uintptr_t NextNumber() const { return lastPosted + 1; }
    void Posted(DWORD tick) { waiting.push_back({++lastPosted, tick}); }
    // The probe numbered `number` was answered at tick: fills `ended` with the stretch it
    // ends and returns true, or returns false for a stale answer or when none was waiting.
    bool Answered(uintptr_t number, DWORD tick, ProbeWait& ended);

    bool Waiting() const { return !waiting.empty(); }
    // The start of the stretch that the waiting probes make; only while Waiting().
    DWORD UnansweredSince(DWORD now) const;
    uintptr_t AnsweredUpTo() const { return answeredUpTo; }
    uintptr_t LastPosted() const { return lastPosted; }

private:
    size_t mostWaiting;
    std::deque<std::pair<uintptr_t, DWORD>> waiting;  // number and post tick, oldest first
    uintptr_t lastPosted = 0;
    uintptr_t answeredUpTo = 0;
    DWORD lastAnswerTick = 0;
};
