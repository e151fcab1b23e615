// testperson: the person in front of a testhost run, for the end-to-end tests of what the
// browser lives through. It starts the program given (testhost) with its own standard
// handles, does what it is told to the dialogs that appear in any process, waits for the
// program and ends with its exit status, after checking that the run left no dialog and no
// process of its own behind.
//
//   testperson [--answer-after MS | --end-dialog-process-after MS] -- PROGRAM ARGS...
//
// --answer-after MS               keep each dialog open MS, then press OK (dialog 103 only
//                                 after its own injected click), slower than a hang
//                                 timeout if need be, as a person under --answer manual
// --end-dialog-process-after MS   once the first dialog has been open MS, end the process
//                                 it belongs to with exit code 77, as from outside
//
// Exit status: the program's; 99 when a dialog or a process the program started was still
// there after it ended; 98 on bad usage or when the program cannot be started.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "testhost/base/Owned.h"
#include "testhost/desktop/DialogWindows.h"
#include "tests/support/DialogDriver.h"

namespace {

const int kLeftBehind = 99;
const int kCannotRun = 98;
const UINT kEndedFromOutsideCode = 77;
// Longer than any run: the first dialog stays until its process is ended.
const DWORD kNeverMs = 600000;
// Windows of a process that just ended may take a moment to go.
const DWORD kLeftoverGraceMs = 2000;

std::string QuoteArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

void Say(const std::string& text) {
    std::fprintf(stderr, "testperson: %s\n", text.c_str());
    std::fflush(stderr);
}

ULONGLONG FileTimeValue(const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// When a process began and ended; 0 for what cannot be read.
struct Lifetime {
    ULONGLONG created = 0;
    ULONGLONG exited = 0;
};

Lifetime LifetimeOf(HANDLE process) {
    FILETIME created, exited, kernel, user;
    Lifetime lifetime;
    if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        lifetime.created = FileTimeValue(created);
        lifetime.exited = FileTimeValue(exited);
    }
    return lifetime;
}

// A process whose parent id is the program's was started by it only if it began while the
// program ran: the system reuses process ids, so an older process of another run, or one that
// a later process with the same id started, names the same parent.
bool StartedDuring(DWORD child, const Lifetime& program) {
    OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, child));
    if (!process) return false;  // gone already
    ULONGLONG created = LifetimeOf(process.Get()).created;
    if (created == 0 || program.created == 0) return true;
    return created >= program.created && (program.exited == 0 || created <= program.exited);
}

// Wine starts its desktop process (explorer.exe) from the first program that needs the desktop
// while none runs, and the desktop outlives that program by design: it is no process of the
// run's own.
bool IsWineDesktop(const PROCESSENTRY32& entry) {
    return _stricmp(entry.szExeFile, "explorer.exe") == 0;
}

// The processes the program started that are still running.
std::vector<DWORD> ChildrenOf(DWORD parent, const Lifetime& program) {
    std::vector<DWORD> children;
    OwnedFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return children;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.Get(), &entry); more;
         more = Process32Next(snapshot.Get(), &entry)) {
        if (entry.th32ParentProcessID == parent && entry.th32ProcessID != parent &&
            !IsWineDesktop(entry) && StartedDuring(entry.th32ProcessID, program))
            children.push_back(entry.th32ProcessID);
    }
    return children;
}

bool LeftSomethingBehind(DWORD program, const Lifetime& lifetime) {
    DWORD start = GetTickCount();
    std::vector<DWORD> children;
    std::vector<HWND> dialogs;
    do {
        children = ChildrenOf(program, lifetime);
        dialogs = ShownTopLevelDialogs(kAnyProcess);
        if (children.empty() && dialogs.empty()) return false;
        Sleep(50);
    } while (GetTickCount() - start < kLeftoverGraceMs);
    for (DWORD child : children) Say("left behind: process " + std::to_string(child));
    if (!dialogs.empty()) Say("left behind: " + std::to_string(dialogs.size()) + " dialog(s)");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    DWORD answerAfterMs = 0;
    DWORD endAfterMs = 0;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        if (first + 1 >= argc) break;
        if (std::strcmp(argv[first], "--answer-after") == 0) {
            answerAfterMs = std::strtoul(argv[++first], nullptr, 10);
        } else if (std::strcmp(argv[first], "--end-dialog-process-after") == 0) {
            endAfterMs = std::strtoul(argv[++first], nullptr, 10);
        } else {
            break;
        }
    }
    if (first + 1 >= argc || std::strcmp(argv[first], "--") != 0) {
        Say("usage: testperson [--answer-after MS | --end-dialog-process-after MS] -- PROGRAM "
            "ARGS...");
        return kCannotRun;
    }
    std::string commandLine;
    for (int i = first + 1; i < argc; ++i)
        commandLine += (commandLine.empty() ? "" : " ") + QuoteArgument(argv[i]);

    // Told before the program runs, so that it sees its first dialog appear.
    std::vector<DialogAnswer> answers;
    if (answerAfterMs != 0) {
        DialogAnswer dialog102;
        dialog102.minOpenMs = answerAfterMs;
        DialogAnswer dialog103 = dialog102;
        dialog103.afterInjection = true;
        answers = {dialog102, dialog103};
    } else if (endAfterMs != 0) {
        DialogAnswer untouched;
        untouched.minOpenMs = kNeverMs;
        answers = {untouched};
    }
    OwnedHandle firstShown(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    DWORD firstDialogProcess = 0;
    std::unique_ptr<DialogDriver> driver;  // goes before the event it sets
    if (!answers.empty()) {
        driver.reset(new DialogDriver(
            answers,
            [&](size_t index, const SeenDialog& dialog) {
                DWORD process = 0;
                GetWindowThreadProcessId(dialog.hwnd, &process);
                Say("dialog " + std::to_string(index + 1) + " shown, a window of process " +
                    std::to_string(process));
                if (index == 0) {
                    firstDialogProcess = process;
                    SetEvent(firstShown.Get());
                }
            },
            kAnyProcess));
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE standard[] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                         GetStdHandle(STD_ERROR_HANDLE)};
    for (HANDLE handle : standard)
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    startup.hStdInput = standard[0];
    startup.hStdOutput = standard[1];
    startup.hStdError = standard[2];
    PROCESS_INFORMATION program = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &program)) {
        Say("cannot start " + commandLine + " (error " + std::to_string(GetLastError()) + ")");
        return kCannotRun;
    }
    OwnedHandle programThread(program.hThread);
    OwnedHandle programProcess(program.hProcess);

    if (endAfterMs != 0) {
        HANDLE waits[] = {firstShown.Get(), programProcess.Get()};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
            Sleep(endAfterMs);
            OwnedHandle target(OpenProcess(PROCESS_TERMINATE, FALSE, firstDialogProcess));
            bool ended = target && TerminateProcess(target.Get(), kEndedFromOutsideCode);
            Say(std::string(ended ? "ended" : "could not end") + " process " +
                std::to_string(firstDialogProcess) + " while its dialog was open");
        }
    }
    WaitForSingleObject(programProcess.Get(), INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(programProcess.Get(), &status);
    Lifetime lifetime = LifetimeOf(programProcess.Get());
    programProcess.Reset();
    driver.reset();
    if (LeftSomethingBehind(program.dwProcessId, lifetime)) return kLeftBehind;
    return static_cast<int>(status);
}
