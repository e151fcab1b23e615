#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "npfunctions.h"
#include "testhost/browser/RecordingBrowser.h"
#include "testhost/load/PluginModule.h"
#include "testhost/options/RunSettings.h"
#include "testhost/pluginprocess/RemotePlugin.h"

// The plug-in as the run drives it, in either process model: a library loaded into this
// process (PluginModule), or one loaded by a plug-in process (RemotePlugin). Both give the
// same NPPluginFuncs; the few places where the models differ ask OutOfProcess() or Remote().
class PluginUnderTest {
public:
    PluginUnderTest(ProcessModel model, RecordingBrowser& browser);
    ~PluginUnderTest();
    PluginUnderTest(const PluginUnderTest&) = delete;
    PluginUnderTest& operator=(const PluginUnderTest&) = delete;

    bool Load(const std::string& path, std::string& error);
    bool Start(NPNetscapeFuncs* pBrowserFuncs, std::string& error);
    void Unload();
    const NPPluginFuncs& Callbacks() const;
    // After Unload: the threads of the plug-in that NP_Shutdown left running, or empty.
    std::string ShutdownProblem() const;
    // After Unload: the plug-in's top-level windows still open once NP_Shutdown had returned.
    std::vector<WindowRecord> WindowsLeftOpen() const;
    // After Unload: its timer-queue timers not deleted then that would still fire.
    std::vector<TimerRecord> TimersLeft() const;
    // After Unload: the DLL stayed loaded in this process, where its threads may still run.
    bool LeftLoadedHere() const { return pRemote == nullptr && module.LeftLoaded(); }

    bool OutOfProcess() const { return pRemote != nullptr; }
    RemotePlugin* Remote() { return pRemote.get(); }
    // The process the plug-in runs in: this one, or the plug-in process.
    DWORD ProcessId() const;
    // Out of process, true once NP_Initialize was asked for; in process once the library
    // loaded (the library's own start code has run).
    bool HasRun() const;
    // The window NPP_SetWindow hands over: the plug-in window in process; out of process the
    // page window, whose child the plug-in process makes (see RemotePlugin).
    HWND WindowForSetWindow(HWND hPage, HWND hPluginWindow) const;
    // The plug-in window of npp once NPP_SetWindow came through.
    HWND PluginWindow(NPP npp, HWND hPluginWindow) const;

private:
    PluginModule module;
    std::unique_ptr<RemotePlugin> pRemote;
    bool loaded = false;
};
