#include "testhost/app/BrowserProcess.h"

#include "testhost/base/KillOnCloseJob.h"
#include "testhost/base/SystemMessage.h"
#include "testhost/base/TransientRetry.h"
#include "testhost/base/WidePath.h"

namespace {

// An inheritable copy of one of this process's handles, owned by the caller.
OwnedHandle InheritableCopy(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return OwnedHandle();
    return OwnedHandle(copy);
}

std::wstring OwnPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

std::string QuotedArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

bool BrowserProcess::Start(const std::vector<std::string>& args, HANDLE hStdout,
                           std::string& error) {
    std::wstring exe = OwnPath();
    std::string commandLine = QuotedArgument(Narrow(exe));
    for (const std::string& arg : args) commandLine += " " + QuotedArgument(arg);
    std::wstring wideCommandLine = Widen(commandLine);
    OwnedHandle input = InheritableCopy(GetStdHandle(STD_INPUT_HANDLE));
    OwnedHandle output = InheritableCopy(hStdout);
    OwnedHandle errors = InheritableCopy(GetStdHandle(STD_ERROR_HANDLE));
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.Get();
    startup.StartupInfo.hStdOutput = output.Get();
    startup.StartupInfo.hStdError = errors.Get();
    // The browser process, and the plug-in in it, inherits these three and nothing else of the
    // judge's: no handle to where the judge writes the report.
    std::vector<HANDLE> inherited;
    for (const OwnedHandle* pHandle : {&input, &output, &errors}) {
        if (pHandle->Valid()) inherited.push_back(pHandle->Get());
    }
    SIZE_T listBytes = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listBytes);
    std::vector<char> listMemory(listBytes);
    auto pList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
    if (!InitializeProcThreadAttributeList(pList, 1, 0, &listBytes) ||
        !UpdateProcThreadAttribute(pList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                   inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
        error = "cannot start the browser process: " + SystemMessage(GetLastError());
        return false;
    }
    startup.lpAttributeList = pList;
    PROCESS_INFORMATION info = {};
    bool created = RetryWhileTransient([&]() {
        return CreateProcessW(exe.c_str(), &wideCommandLine[0], nullptr, nullptr, TRUE,
                              CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                              &startup.StartupInfo, &info) != FALSE;
    });
    DeleteProcThreadAttributeList(pList);
    if (!created) {
        error = "cannot start the browser process: " + SystemMessage(GetLastError());
        return false;
    }
    job = CreateKillOnCloseJob();
    if (job) AssignProcessToJobObject(job.Get(), info.hProcess);
    OwnedHandle thread(info.hThread);
    process.Reset(info.hProcess);
    processId = info.dwProcessId;
    ResumeThread(thread.Get());
    return true;
}

bool BrowserProcess::AwaitEnd(DWORD waitMs) const {
    return !process || WaitForSingleObject(process.Get(), waitMs) == WAIT_OBJECT_0;
}

void BrowserProcess::EndAll() {
    if (job) TerminateJobObject(job.Get(), 1);
    if (process && !AwaitEnd(0)) {
        TerminateProcess(process.Get(), 1);
        WaitForSingleObject(process.Get(), INFINITE);
    }
}

DWORD BrowserProcess::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (process) GetExitCodeProcess(process.Get(), &code);
    return code;
}
