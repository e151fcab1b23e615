#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/Owned.h"

// The plug-in process as the browser keeps it: started suspended inside a job object that
// ends it when testhost ends (however testhost ends), then resumed.
class PluginProcess {
public:
    PluginProcess() = default;
    ~PluginProcess();
    PluginProcess(const PluginProcess&) = delete;
    PluginProcess& operator=(const PluginProcess&) = delete;

    // pluginhost.exe in the folder of this program.
    static std::string HostPath();

    // Runs "exePath --pipe pipeName --browser ID" (ID this process's); false with a one-line
    // reason.
    bool Start(const std::string& exePath, const std::string& pipeName, std::string& error);
    DWORD Id() const { return processId; }
    // Waits up to graceMs for the process to end by itself, then ends it; returns once it is
    // gone. Afterwards ExitCode() and EndedByBrowser() tell how it went.
    void End(DWORD graceMs);
    DWORD ExitCode() const { return exitCode; }
    bool EndedByBrowser() const { return endedByBrowser; }
    HANDLE Handle() const { return process.Get(); }

private:
    OwnedHandle process;
    OwnedHandle job;
    DWORD processId = 0;
    DWORD exitCode = STILL_ACTIVE;
    bool endedByBrowser = false;
};
