#include "testhost/pluginprocess/PluginProcess.h"

#include "testhost/pluginprocess/SystemMessage.h"

namespace {

const char kHostFileName[] = "pluginhost.exe";

// A job whose last handle closing ends the processes in it: testhost's own exit included.
HANDLE CreateKillOnCloseJob() {
    HANDLE hJob = CreateJobObjectA(nullptr, nullptr);
    if (hJob == nullptr) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(hJob, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(hJob);
        return nullptr;
    }
    return hJob;
}

}  // namespace

PluginProcess::~PluginProcess() {
    End(0);
    if (hJob != nullptr) CloseHandle(hJob);
}

std::string PluginProcess::HostPath() {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    size_t slash = folder.find_last_of("\\/");
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    return folder + kHostFileName;
}

bool PluginProcess::Start(const std::string& exePath, const std::string& pipeName, std::string& error) {
    std::string commandLine = "\"" + exePath + "\" --pipe " + pipeName;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(exePath.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &info)) {
        error = "cannot start the plug-in process " + exePath + ": " + SystemMessage(GetLastError());
        return false;
    }
    // Without a job the process is still ended on every path testhost itself takes.
    hJob = CreateKillOnCloseJob();
    if (hJob != nullptr) AssignProcessToJobObject(hJob, info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    hProcess = info.hProcess;
    processId = info.dwProcessId;
    exitCode = STILL_ACTIVE;
    endedByBrowser = false;
    return true;
}

bool PluginProcess::HasEnded() const { return hProcess == nullptr || WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0; }

void PluginProcess::End(DWORD graceMs) {
    if (hProcess == nullptr) return;
    if (WaitForSingleObject(hProcess, graceMs) != WAIT_OBJECT_0) {
        endedByBrowser = true;
        TerminateProcess(hProcess, 1);
        WaitForSingleObject(hProcess, INFINITE);
    }
    GetExitCodeProcess(hProcess, &exitCode);
    CloseHandle(hProcess);
    hProcess = nullptr;
}
