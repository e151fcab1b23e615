#pragma once
#include <windows.h>

#include <memory>

#include "testhost/record/RunRecord.h"
#include "testhost/plugin/PluginUnderTest.h"
#include "testhost/pluginprocess/PluginProcessWatch.h"
#include "testhost/watch/Observations.h"

// Out of process, what the browser does so that it outlives a plug-in process that hangs or
// ends during a call: it watches the process through every wait (PluginProcessWatch), and
// once the process is gone it takes the process's dialogs as gone with it and sees whether
// its own window is enabled again. In process there is nothing to watch and every call is a
// no-op.
class PluginSurvival {
public:
    PluginSurvival(Observations& observations, int hangTimeoutSeconds);

    // Before the plug-in is loaded: the plug-in process is watched, and armed, from the moment
    // it runs, so that a DllMain that hangs is seen as a hang.
    void WatchFromStart(PluginUnderTest& plugin);
    // Once the plug-in process runs; false when it cannot be watched.
    bool Watch(PluginUnderTest& plugin);
    // From NP_Initialize to NPP_Destroy: the process ending then is the plug-in's failure.
    void Arm(bool armed);
    // After the instance's life: records the end, and when the process took open dialogs
    // with it, closes their records and looks at the browser window, enabling it again if
    // the system left it disabled (a browser must go on).
    void Settle(HWND browserWindow, RunRecord& run);
    // What became of the plug-in process so far, for a start that failed: true with the
    // problem when the plug-in hung or faulted where its cause shows.
    bool FailedStartCause(Problem& cause);

private:
    Observations& observations;
    int hangTimeoutSeconds;
    std::unique_ptr<PluginProcessWatch> pWatch;
};
