/*
 * Reports how long the page waited for input while the probe ran, as text lines and as JSON. Each
 * writer returns at once when the probe was off, so callers need not test for it. The measured
 * delays come from run.judged and are matched by index to the observed calls, so the run must be
 * judged first. The JSON writers add members to an object that the caller has already begun.
 */
#include "testhost/report/InputProbeReport.h"

#include <string>

void PrintInputProbe(std::FILE* pOut, const RunRecord& run) {
    if (!run.inputProbe.on) return;
    for (size_t i = 0; i < run.observed.calls.size(); ++i) {
        // The judged calls are parallel to the observed ones, and the index is not checked: there
        // must be a judgement for each call.
        const InputDelay& delay = run.judged.calls[i].inputDelay;
        std::string line = "  " + CallName(run.observed.calls[i]) + ": input probe: ";
        if (delay.clicks == 0) {
            line += "no pause without a dialog was probed";
        } else {
            line += std::to_string(delay.clicks) +
                    " clicks on the page beside the plug-in window waited for it at most " +
                    std::to_string(delay.longestMs) + " ms, " + std::to_string(delay.totalMs) +
                    " ms in all";
        }
        // Having no focus moves is worth a remark only where clicks were probed. Moves are
        // reported even without clicks, and with neither the line ends here.
        if (delay.clicks != 0 && delay.focusMoves == 0) {
            line += "; the page's thread did not get to move the focus before the pause ended";
        } else if (delay.focusMoves != 0) {
            line += "; a SetFocus call blocked the page's thread for at most " +
                    std::to_string(delay.focusLongestMs) + " ms (onto the plug-in window " +
                    std::to_string(delay.focusToPluginLongestMs) + " ms, back to the page " +
                    std::to_string(delay.focusToPageLongestMs) + " ms)";
            // Left out when every move reached the plug-in window: 3 of 3 adds nothing, 2 of 3 is
            // told.
            if (delay.focusReachedPlugin != delay.focusMoves) {
                line += " (the focus reached the plug-in window in " +
                        std::to_string(delay.focusReachedPlugin) + " of " +
                        std::to_string(delay.focusMoves) + " moves)";
            }
        }
        std::fprintf(pOut, "%s\n", line.c_str());
    }
    if (run.inputDetached)
        std::fprintf(pOut, "  the plug-in process untied its input queue from the browser's\n");
}

// The index must be that of a judged call. The "inputClicks" written here is a count, while
// WriteInputProbeSeries writes an array under the same name, so the two must not go into one
// object.
void WriteCallInputDelay(JsonWriter& json, const RunRecord& run, size_t call) {
    if (!run.inputProbe.on) return;
    const InputDelay& delay = run.judged.calls[call].inputDelay;
    json.Name("inputClicks")
        .Number(delay.clicks)
        .Name("inputDelayLongestMs")
        .Number(delay.longestMs)
        .Name("inputDelayTotalMs")
        .Number(delay.totalMs)
        .Name("focusMoves")
        .Number(delay.focusMoves)
        .Name("focusReachedPlugin")
        .Number(delay.focusReachedPlugin)
        .Name("focusBlockLongestMs")
        .Number(delay.focusLongestMs)
        .Name("focusToPluginLongestMs")
        .Number(delay.focusToPluginLongestMs)
        .Name("focusToPageLongestMs")
        .Number(delay.focusToPageLongestMs);
}

namespace {

// Tick 0 stands for "never" and gives -1. The unsigned subtraction stays right when the tick count
// wraps: a start of 0xFFFFFFF0 and a tick of 0x10 give 32 ms.
long long MsInRun(const RunRecord& run, DWORD tick) {
    return tick == 0 ? -1 : static_cast<long>(tick - run.startTick);
}

}  // namespace

void WriteInputProbeSeries(JsonWriter& json, const RunRecord& run) {
    if (!run.inputProbe.on) return;
    json.Name("inputClicks").BeginArray();
    for (size_t i = 0; i < run.inputProbe.clicks.size(); ++i) {
        const ProbeClick& click = run.inputProbe.clicks[i];
        // The list of judgements may be shorter than the list of clicks; a click past its end
        // counts as not taken. A click received too late also gets -1, whatever its receivedTick
        // holds.
        bool taken =
            i < run.judged.probeClicksTakenInPause.size() && run.judged.probeClicksTakenInPause[i];
        json.BeginArray()
            .Number(MsInRun(run, click.sentTick))
            .Number(taken ? MsInRun(run, click.receivedTick) : -1)
            .Number(MsInRun(run, click.pauseEndTick))
            .EndArray();
    }
    json.EndArray().Name("focusBlocks").BeginArray();
    for (const FocusMove& move : run.inputProbe.focusMoves) {
        json.BeginObject()
            .Name("ms")
            .Number(MsInRun(run, move.startTick))
            .Name("toPluginMs")
            .Number(static_cast<long long>(move.toPluginMs))
            .Name("toPageMs")
            .Number(static_cast<long long>(move.toPageMs))
            .EndObject();
    }
    json.EndArray();
}

void WriteInputProbe(JsonWriter& json, const RunRecord& run) {
    if (!run.inputProbe.on) return;
    json.Name("inputProbe")
        .BeginObject()
        .Name("clickEveryMs")
        .Number(run.inputProbe.clickEveryMs)
        .Name("pauses")
        .Number(run.inputProbe.pauses)
        .Name("inputDetached")
        .Bool(run.inputDetached)
        .EndObject();
}
