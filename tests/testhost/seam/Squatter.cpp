/*
 * Runs a helper program that holds a pipe end, and steers it through its standard input and
 * output. Start passes the role and path on the command line and returns once a byte comes back to
 * say the end is held. The destructor closes the input as the signal to end, and kills the process
 * if it is still there after kEndMs.
 */
#include "tests/testhost/seam/Squatter.h"

#include "testhost/base/WidePath.h"
#include "tests/support/BuiltFiles.h"

namespace seam {

namespace {

const DWORD kEndMs = 5000;

// An anonymous pipe whose one end the child inherits.
bool MakeChildPipe(OwnedFile& readEnd, OwnedFile& writeEnd, bool childReads) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE hRead = nullptr;
    HANDLE hWrite = nullptr;
    if (!CreatePipe(&hRead, &hWrite, &inherited, 0)) return false;
    readEnd.Reset(hRead);
    writeEnd.Reset(hWrite);
    // Both ends were made inheritable, so ours is taken back out: a child holding a copy of the
    // write end of its own input would never see that input close.
    HANDLE hOurs = childReads ? hWrite : hRead;
    return SetHandleInformation(hOurs, HANDLE_FLAG_INHERIT, 0) != FALSE;
}

}  // namespace

Squatter::~Squatter() {
    input.Reset();
    if (process && WaitForSingleObject(process.Get(), kEndMs) != WAIT_OBJECT_0)
        TerminateProcess(process.Get(), 1);
}

bool Squatter::Start(const std::string& role, const std::string& path, std::string& error) {
    OwnedFile childInput, childOutput, output;
    if (!MakeChildPipe(childInput, input, true) || !MakeChildPipe(output, childOutput, false)) {
        error = "cannot make the squatter's pipes (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    std::string program = ToWindowsPath(TESSAVOK_PIPE_SQUATTER);
    // Only the program is quoted, so role and path must hold no spaces.
    std::wstring commandLine = Widen("\"" + program + "\" " + role + " " + path);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput.Get();
    startup.hStdOutput = childOutput.Get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(Widen(program).c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &info)) {
        error = "cannot start " + program + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    OwnedHandle thread(info.hThread);
    process.Reset(info.hProcess);
    processId = info.dwProcessId;
    // Its ends are its own now: a squatter that ends closes them, and the read below ends.
    childInput.Reset();
    childOutput.Reset();
    char held = 0;
    DWORD count = 0;
    // Any byte will do, as its value is not looked at. The read has no time limit: it ends with a
    // byte or when the child exits.
    if (!ReadFile(output.Get(), &held, 1, &count, nullptr) || count != 1) {
        error = "the squatter could not take " + path + " as " + role;
        return false;
    }
    return true;
}

}  // namespace seam
