#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/ChildProcess.h"

// The plug-in process as the browser keeps it: started inside a job object that ends it when
// testhost ends (however testhost ends), with the browser's standard handles as its own.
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
    DWORD Id() const { return child.id; }
    // Waits up to graceMs for the process to end by itself, then ends it; returns once it is
    // gone. Afterwards ExitCode() and EndedByBrowser() tell how it went.
    void End(DWORD graceMs);
    DWORD ExitCode() const { return exitCode; }
    bool EndedByBrowser() const { return endedByBrowser; }
    HANDLE Handle() const { return child.process.Get(); }

private:
    ChildProcess child;
    DWORD exitCode = STILL_ACTIVE;
    bool endedByBrowser = false;
};
