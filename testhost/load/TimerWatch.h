#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "testhost/load/ImportPatch.h"
#include "testhost/load/PluginFaults.h"
#include "testhost/record/TimerRecord.h"

// The plug-in's timer-queue timers, seen through its own import table: its calls of
// CreateTimerQueueTimer, ChangeTimerQueueTimer, DeleteTimerQueueTimer, DeleteTimerQueueEx and
// DeleteTimerQueue reach testhost's, which call the system's and keep the timers made and not
// yet deleted. So a timer that would fire after NP_Shutdown is named without waiting for it.
// One watch per process: the replacements carry no user data.
class TimerWatch {
public:
    TimerWatch() = default;
    ~TimerWatch();
    TimerWatch(const TimerWatch&) = delete;
    TimerWatch& operator=(const TimerWatch&) = delete;

    // Replaces the module's imports of those functions, as far as it imports them; its timers
    // are named "fileName+0x1A2B" by their callbacks in range.
    void Watch(HMODULE hModule, const ModuleRange& range, const std::string& fileName);
    // The module's imports as they were, while it is loaded; Abandon when it is gone.
    void Restore();
    void Abandon();

    // The timers made and not deleted that will fire again: periodic, or due later than now.
    std::vector<TimerRecord> StillToFire() const;

private:
    std::vector<ImportPatch> patches;
};
