/*
 * Holds a single watch on the plug-in process and turns what it saw into entries of the run's
 * record. The watch is made either in the callback for the process's start or by a direct call,
 * whichever comes first, and while there is none the other methods return early. Settling
 * concludes the watch before its results are read, then closes the dialog records still open.
 */
#include "testhost/app/PluginSurvival.h"

#include "testhost/load/PluginCalls.h"
#include "testhost/load/PluginFaults.h"
#include "testhost/base/StoppableThread.h"
#include "testhost/check/Expectation.h"

namespace {

// The system may enable the owner as the dead process's windows go; it gets this long.
const DWORD kSystemEnablesOwnerMs = 1000;

// Dispatching meanwhile, since the system may do it through this thread's messages.
bool EnabledWithin(HWND hwnd, DWORD timeoutMs) {
    return PumpMessagesUntil([hwnd]() { return IsWindowEnabled(hwnd) != FALSE; }, timeoutMs);
}

}  // namespace

PluginSurvival::PluginSurvival(Observations& observationsIn, int hangTimeout)
    : observations(observationsIn), hangTimeoutSeconds(hangTimeout) {}

void PluginSurvival::WatchFromStart(PluginUnderTest& plugin) {
    RemotePlugin* pRemote = plugin.Remote();
    if (pRemote == nullptr) return;
    // The callback keeps this object and plugin by reference, so both must still exist when the
    // process starts. Returning false with error set reports that watching was refused.
    pRemote->SetOnProcessStarted([this, &plugin](std::string& error) {
        if (!Watch(plugin)) {
            error =
                "cannot watch the plug-in process (its handle or the browser's ping window was "
                "refused)";
            return false;
        }
        Arm(true);
        return true;
    });
}

// A process that ended with an exit code for which FaultCauseOfExitCode has no text gives false
// and leaves cause untouched.
bool PluginSurvival::FailedStartCause(Problem& cause) {
    if (!pWatch) return false;
    pWatch->Conclude();
    PluginProcessEnd end = pWatch->End();
    bool named =
        end.kind == PluginProcessEnd::Kind::Hung ||
        (end.kind == PluginProcessEnd::Kind::Ended && !FaultCauseOfExitCode(end.exitCode).empty());
    if (named) cause = ProcessEndProblem(end, hangTimeoutSeconds);
    return named;
}

bool PluginSurvival::Watch(PluginUnderTest& plugin) {
    if (pWatch) return true;
    RemotePlugin* pRemote = plugin.Remote();
    if (pRemote == nullptr) return true;
    // The watch takes milliseconds: 10 seconds becomes 10000. The function passed along names what
    // was running, the innermost observed call or, with none open, the current plug-in stage.
    pWatch.reset(new PluginProcessWatch(pRemote->Process(),
                                        static_cast<DWORD>(hangTimeoutSeconds) * 1000, [this]() {
                                            std::string call = observations.InnermostCallName();
                                            return call.empty() ? CurrentPluginStage() : call;
                                        }));
    if (!pWatch->Start()) return false;
    pRemote->AddWaitWatch(pWatch.get());
    return true;
}

void PluginSurvival::Arm(bool armed) {
    if (pWatch) pWatch->Arm(armed);
}

void PluginSurvival::Settle(HWND browserWindow, RunRecord& run) {
    run.hangTimeoutSeconds = hangTimeoutSeconds;
    run.pingEveryMs = PluginProcessWatch::kPingEveryMs;
    if (!pWatch) return;
    pWatch->Conclude();
    run.longestPingWaitMs = pWatch->LongestPingWaitMs();
    run.pingWaits = pWatch->PingWaits();
    run.pluginEnd = pWatch->End();
    if (run.pluginEnd.kind == PluginProcessEnd::Kind::None) return;
    ObservedRun seen = observations.Snapshot();
    bool dialogsOpen = false;
    for (const DialogRecord& dialog : seen.dialogs)
        dialogsOpen = dialogsOpen || dialog.closedTick == 0;
    if (!dialogsOpen) return;
    run.dialogsGoneWithProcess = true;
    // Sampled before the EnableWindow below, so the record tells whether the window came back
    // without this code's help.
    run.browserEnabledAfterEnd = EnabledWithin(browserWindow, kSystemEnablesOwnerMs);
    for (size_t i = 0; i < seen.dialogs.size(); ++i) {
        DialogRecord dialog = seen.dialogs[i];
        if (dialog.closedTick != 0) continue;
        // A zero tick marks a dialog as open, so the end of the process stands in as its closing
        // time.
        dialog.closedTick = run.pluginEnd.tick;
        dialog.goneWithProcess = true;
        // An owner that was a dialog of the same process went with it.
        dialog.ownerEnabledAfterClose = IsWindow(dialog.owner) && IsWindowEnabled(dialog.owner);
        // The snapshot's index addresses the same dialog in observations, so the loop must keep
        // their order.
        observations.UpdateDialog(static_cast<int>(i), dialog);
    }
    if (!run.browserEnabledAfterEnd) EnableWindow(browserWindow, TRUE);
}
