#include "testhost/pluginprocess/PluginProcess.h"

#include "testhost/base/SystemMessage.h"
#include "testhost/base/WidePath.h"

namespace {

const char kHostFileName[] = "pluginhost.exe";

}  // namespace

PluginProcess::~PluginProcess() {
    End(0);
}

std::string PluginProcess::HostPath() {
    std::string folder = Narrow(OwnProgramPath());
    size_t slash = folder.find_last_of("\\/");
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    return folder + kHostFileName;
}

bool PluginProcess::Start(const std::string& exePath, const std::string& pipeName,
                          std::string& error) {
    std::string commandLine = QuotedArgument(exePath) + " --pipe " + pipeName + " --browser " +
                              std::to_string(GetCurrentProcessId());
    // Its standard output is the browser's own, the judge's pipe in a run: what the plug-in
    // writes there is read from outside its process, as in process, where nothing it does
    // can take a line back.
    if (!StartInJob(Widen(exePath), Widen(commandLine), OwnStdHandles(), child)) {
        error =
            "cannot start the plug-in process " + exePath + ": " + SystemMessage(GetLastError());
        return false;
    }
    exitCode = STILL_ACTIVE;
    endedByBrowser = false;
    return true;
}

void PluginProcess::End(DWORD graceMs) {
    if (!child.process) return;
    if (WaitForSingleObject(child.process.Get(), graceMs) != WAIT_OBJECT_0) {
        endedByBrowser = true;
        TerminateProcess(child.process.Get(), 1);
        WaitForSingleObject(child.process.Get(), INFINITE);
    }
    GetExitCodeProcess(child.process.Get(), &exitCode);
    child.process.Reset();
}
