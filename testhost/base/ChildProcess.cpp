#include "testhost/base/ChildProcess.h"

#include <vector>

#include "testhost/base/KillOnCloseJob.h"
#include "testhost/base/TransientRetry.h"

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

}  // namespace

std::wstring OwnProgramPath() {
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

StdHandles OwnStdHandles() {
    StdHandles handles;
    handles.input = GetStdHandle(STD_INPUT_HANDLE);
    handles.output = GetStdHandle(STD_OUTPUT_HANDLE);
    handles.error = GetStdHandle(STD_ERROR_HANDLE);
    return handles;
}

bool StartInJob(const std::wstring& exe, std::wstring commandLine, const StdHandles& handles,
                ChildProcess& child) {
    OwnedHandle input = InheritableCopy(handles.input);
    OwnedHandle output = InheritableCopy(handles.output);
    OwnedHandle errors = InheritableCopy(handles.error);
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.Get();
    startup.StartupInfo.hStdOutput = output.Get();
    startup.StartupInfo.hStdError = errors.Get();
    std::vector<HANDLE> inherited;
    for (const OwnedHandle* pHandle : {&input, &output, &errors}) {
        if (pHandle->Valid()) inherited.push_back(pHandle->Get());
    }
    std::vector<char> listMemory;
    LPPROC_THREAD_ATTRIBUTE_LIST pList = nullptr;
    if (!inherited.empty()) {
        SIZE_T listBytes = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &listBytes);
        listMemory.resize(listBytes);
        pList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
        if (!InitializeProcThreadAttributeList(pList, 1, 0, &listBytes)) return false;
        if (!UpdateProcThreadAttribute(pList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                       inherited.data(), inherited.size() * sizeof(HANDLE), nullptr,
                                       nullptr)) {
            DWORD code = GetLastError();
            DeleteProcThreadAttributeList(pList);
            SetLastError(code);
            return false;
        }
        startup.lpAttributeList = pList;
    }
    PROCESS_INFORMATION info = {};
    bool created = RetryWhileTransient([&]() {
        return CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr,
                              pList != nullptr ? TRUE : FALSE,
                              CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                              &startup.StartupInfo, &info) != FALSE;
    });
    DWORD code = GetLastError();
    if (pList != nullptr) DeleteProcThreadAttributeList(pList);
    if (!created) {
        SetLastError(code);
        return false;
    }
    child.job = CreateKillOnCloseJob();
    if (child.job) AssignProcessToJobObject(child.job.Get(), info.hProcess);
    OwnedHandle thread(info.hThread);
    child.process.Reset(info.hProcess);
    child.id = info.dwProcessId;
    ResumeThread(thread.Get());
    return true;
}
