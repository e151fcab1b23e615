#include "testhost/desktop/ProbeQueue.h"

DWORD ProbeQueue::UnansweredSince(DWORD now) const {
    DWORD posted = waiting.front().second;
    // Ticks wrap: the later of the two is the one less far back from now.
    return answeredUpTo != 0 && now - lastAnswerTick < now - posted ? lastAnswerTick : posted;
}

bool ProbeQueue::Answered(uintptr_t number, DWORD tick, ProbeWait& ended) {
    if (number <= answeredUpTo || number > lastPosted || waiting.empty()) return false;
    ended.postedTick = UnansweredSince(tick);
    ended.answeredTick = tick;
    while (!waiting.empty() && waiting.front().first <= number) waiting.pop_front();
    answeredUpTo = number;
    lastAnswerTick = tick;
    return true;
}
