#include "testhost/app/BrowserProcess.h"

#include "testhost/base/SystemMessage.h"
#include "testhost/base/WidePath.h"

namespace {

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
    // The browser process, and the plug-in in it, inherits its three standard handles and
    // nothing else of the judge's: no handle to where the judge writes the report.
    StdHandles handles = OwnStdHandles();
    handles.output = hStdout;
    if (!StartInJob(exe, Widen(commandLine), handles, child)) {
        error = "cannot start the browser process: " + SystemMessage(GetLastError());
        return false;
    }
    return true;
}

bool BrowserProcess::AwaitEnd(DWORD waitMs) const {
    return !child.process || WaitForSingleObject(child.process.Get(), waitMs) == WAIT_OBJECT_0;
}

void BrowserProcess::EndAll() {
    if (child.job) TerminateJobObject(child.job.Get(), 1);
    if (child.process && !AwaitEnd(0)) {
        TerminateProcess(child.process.Get(), 1);
        WaitForSingleObject(child.process.Get(), INFINITE);
    }
}

DWORD BrowserProcess::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (child.process) GetExitCodeProcess(child.process.Get(), &code);
    return code;
}
