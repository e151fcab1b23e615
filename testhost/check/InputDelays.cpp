/*
 * Turns the input probe's raw ticks into one call's delay figures. CallInputDelay picks the run's
 * clicks and focus moves by call number and folds them into sums and maxima. ClickDelayMs supplies
 * each click's wait, and TakenInPause decides where that wait ends.
 */
#include "testhost/check/InputDelays.h"

bool TakenInPause(const ProbeClick& click) {
    // A tick of 0 means not set. The signed difference survives a wrap of the tick count: taken at
    // 5 with the pause ended at 0xFFFFFFF0 gives 21, so too late.
    return click.receivedTick != 0 &&
           (click.pauseEndTick == 0 ||
            static_cast<LONG>(click.receivedTick - click.pauseEndTick) <= 0);
}

long ClickDelayMs(const ProbeClick& click) {
    DWORD until = click.pauseEndTick;
    // Sent at 1000 with the pause ended at 1400, a press taken at 1250 waited 250 ms; one taken at
    // 1500 counts as 400.
    if (TakenInPause(click)) until = click.receivedTick;
    if (until == 0) return 0;  // neither taken nor ended: the run stopped first
    return static_cast<long>(until - click.sentTick);
}

InputDelay CallInputDelay(const RunRecord& run, const CallRecord& call) {
    InputDelay delay;
    for (const ProbeClick& click : run.inputProbe.clicks) {
        if (click.call != call.number) continue;
        long ms = ClickDelayMs(click);
        ++delay.clicks;
        delay.totalMs += ms;
        if (ms > delay.longestMs) delay.longestMs = ms;
    }
    for (const FocusMove& move : run.inputProbe.focusMoves) {
        if (move.call != call.number) continue;
        ++delay.focusMoves;
        if (move.reachedPlugin) ++delay.focusReachedPlugin;
        long toPlugin = static_cast<long>(move.toPluginMs);
        long toPage = static_cast<long>(move.toPageMs);
        if (toPlugin > delay.focusToPluginLongestMs) delay.focusToPluginLongestMs = toPlugin;
        if (toPage > delay.focusToPageLongestMs) delay.focusToPageLongestMs = toPage;
        if (toPlugin > delay.focusLongestMs) delay.focusLongestMs = toPlugin;
        if (toPage > delay.focusLongestMs) delay.focusLongestMs = toPage;
    }
    return delay;
}
