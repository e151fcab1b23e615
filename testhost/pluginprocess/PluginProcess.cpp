#include "testhost/pluginprocess/PluginProcess.h"

#include "testhost/base/KillOnCloseJob.h"
#include "testhost/base/SystemMessage.h"
#include "testhost/base/TransientRetry.h"
#include "testhost/base/WidePath.h"

namespace {

const char kHostFileName[] = "pluginhost.exe";

}  // namespace

PluginProcess::~PluginProcess() {
    End(0);
}

std::string PluginProcess::HostPath() {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string folder = Narrow(std::wstring(path, length));
    size_t slash = folder.find_last_of("\\/");
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    return folder + kHostFileName;
}

bool PluginProcess::Start(const std::string& exePath, const std::string& pipeName,
                          std::string& error) {
    std::string commandLine = "\"" + exePath + "\" --pipe " + pipeName + " --browser " +
                              std::to_string(GetCurrentProcessId());
    std::wstring wideCommandLine = Widen(commandLine);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::wstring wideExe = Widen(exePath);
    if (!RetryWhileTransient([&]() {
            return CreateProcessW(wideExe.c_str(), &wideCommandLine[0], nullptr, nullptr, FALSE,
                                  CREATE_SUSPENDED, nullptr, nullptr, &startup, &info) != FALSE;
        })) {
        error =
            "cannot start the plug-in process " + exePath + ": " + SystemMessage(GetLastError());
        return false;
    }
    // Without a job the process is still ended on every path testhost itself takes.
    job = CreateKillOnCloseJob();
    if (job) AssignProcessToJobObject(job.Get(), info.hProcess);
    OwnedHandle thread(info.hThread);
    ResumeThread(thread.Get());
    process.Reset(info.hProcess);
    processId = info.dwProcessId;
    exitCode = STILL_ACTIVE;
    endedByBrowser = false;
    return true;
}

void PluginProcess::End(DWORD graceMs) {
    if (!process) return;
    if (WaitForSingleObject(process.Get(), graceMs) != WAIT_OBJECT_0) {
        endedByBrowser = true;
        TerminateProcess(process.Get(), 1);
        WaitForSingleObject(process.Get(), INFINITE);
    }
    GetExitCodeProcess(process.Get(), &exitCode);
    process.Reset();
}
