#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "npfunctions.h"
#include "testhost/load/GuardedTable.h"
#include "testhost/base/Owned.h"
#include "testhost/load/PluginFaults.h"
#include "testhost/load/ThreadStartWatch.h"
#include "testhost/load/TimerWatch.h"
#include "testhost/load/TopLevelWindows.h"

// The plug-in library as a Windows NPAPI browser drives it: LoadLibrary, NP_GetEntryPoints
// into the browser's NPPluginFuncs, NP_Initialize with the browser's function table, and at
// the end NP_Shutdown and FreeLibrary. Both tables go to the plug-in in guarded pages
// (GuardedTable), so that a plug-in that goes past either faults in that call.
class PluginModule {
public:
    PluginModule() = default;
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // Loads the library and finds the three exports; false with a reason otherwise.
    bool Load(const std::string& path, std::string& error);
    // NP_GetEntryPoints, then NP_Initialize; false with a reason when either fails.
    bool Start(NPNetscapeFuncs* pBrowserFuncs, std::string& error);
    // NP_Shutdown (once started), then FreeLibrary, unless threads or top-level windows of
    // the plug-in are still there then: the DLL stays loaded, so that no thread runs on, and
    // no window procedure is called, where it was.
    void Unload();

    // The plug-in's callbacks, valid after Start.
    const NPPluginFuncs& Callbacks() const { return callbacks; }
    // The problem line for the threads of the plug-in NP_Shutdown left running, or empty.
    const std::string& ShutdownProblem() const { return shutdownProblem; }
    // The plug-in's top-level windows still open once NP_Shutdown had returned.
    const std::vector<WindowRecord>& WindowsLeftOpen() const { return windowsLeftOpen; }
    // The plug-in's timer-queue timers not deleted once NP_Shutdown had returned that would
    // still fire, made through its import table after it loaded (TimerWatch).
    const std::vector<TimerRecord>& TimersLeft() const { return timersLeft; }
    // After Unload: the DLL stayed loaded, so its threads may still run in this process.
    bool LeftLoaded() const { return leftLoaded; }

private:
    OwnedModule module;
    NP_GetEntryPointsFunc pGetEntryPoints = nullptr;
    NP_InitializeFunc pInitialize = nullptr;
    NP_ShutdownFunc pShutdown = nullptr;
    NPPluginFuncs callbacks = {};
    // The browser's table as the plug-in sees it, for as long as the DLL is loaded.
    std::unique_ptr<GuardedTable> pBrowserTable;
    ModuleRange range;
    std::string fileName;
    std::string shutdownProblem;
    std::vector<WindowRecord> windowsLeftOpen;
    TimerWatch timers;
    ThreadStartWatch threadStarts;
    std::vector<TimerRecord> timersLeft;
    bool started = false;
    bool leftLoaded = false;
};
