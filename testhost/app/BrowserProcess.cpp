#include "testhost/app/BrowserProcess.h"

#include "testhost/base/SystemMessage.h"
#include "testhost/base/WidePath.h"

bool BrowserProcess::Start(const std::vector<std::string>& args, HANDLE hStdout,
                           std::string& error) {
    std::wstring exe = OwnProgramPath();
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
