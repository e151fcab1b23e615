#include "testhost/app/EarlyEnd.h"

#include <cstdio>

#include "testhost/record/ExitStatus.h"
#include "testhost/load/PluginCalls.h"
#include "testhost/load/PluginFaults.h"

namespace {

EarlyEndWatch* gWatch = nullptr;
// Goes from 0 to 1 once and is not reset, so a claim lasts until the process ends.
volatile LONG gEnding = 0;

BOOL WINAPI EndInterruptedOutsideARun(DWORD) {
    SayInterrupted();
    TerminateProcess(GetCurrentProcess(), kExitInterrupted);
    return TRUE;
}

// The base name of the module that holds the address, in UTF-8, or "no module".
std::string ModuleOf(const void* address) {
    HMODULE hModule = nullptr;
    // The flags make the second argument an address inside the module and leave its reference
    // count alone, so there is no handle to free.
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(address), &hModule)) {
        return "no module";
    }
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(hModule, path, MAX_PATH);
    // Moves past each separator in turn, so C:\a\npX.dll ends as npX.dll.
    const wchar_t* pName = path;
    for (DWORD i = 0; i < length; ++i) {
        if (path[i] == L'\\' || path[i] == L'/') pName = path + i + 1;
    }
    // One UTF-16 unit takes at most three bytes in UTF-8, so the longest path fits.
    char name[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, pName, -1, name, sizeof name, nullptr, nullptr);
    return name;
}

}  // namespace

void SayInterrupted() {
    std::fputs("testhost: interrupted\n", stderr);
    std::fflush(stderr);
}

std::string FaultName(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "access violation";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "integer division by zero";
    case EXCEPTION_STACK_OVERFLOW:
        return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION:
        return "privileged instruction";
    case EXCEPTION_BREAKPOINT:
        return "breakpoint";
    case EXCEPTION_IN_PAGE_ERROR:
        return "page that could not be read in";
    default: {
        char text[32];
        std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
        return text;
    }
    }
}

void InterruptRun() {
    if (gWatch != nullptr) gWatch->End({kExitInterrupted, true, std::string()});
    EndInterruptedOutsideARun(CTRL_C_EVENT);
    for (;;) Sleep(INFINITE);
}

void EndOnInterrupt() {
    SetConsoleCtrlHandler(EndInterruptedOutsideARun, TRUE);
}

EarlyEnd FaultEnd(DWORD code, const void* address, const std::string& module,
                  const std::string& call, const std::string& cause) {
    char where[32];
    std::snprintf(where, sizeof where, "0x%p", address);
    std::string fault = FaultName(code) + " at " + where + " in " + module;
    // A known cause is tested before the call, since it blames the plug-in even when no call was
    // running.
    if (!cause.empty())
        return {kExitMisbehaved, false,
                cause + ": " + fault + (call.empty() ? std::string() : " during " + call)};
    if (call.empty())
        return {kExitHostFault, false,
                "testhost crashed: " + fault + ", outside any call into the plug-in"};
    return {kExitMisbehaved, false, "the plug-in crashed: " + fault + " during " + call};
}

EarlyEndWatch::EarlyEndWatch(std::function<int(const EarlyEnd&)> reportIn)
    : report(std::move(reportIn)) {
    gWatch = this;
    previousFilter = SetUnhandledExceptionFilter(OnUnhandledFault);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

EarlyEndWatch::~EarlyEndWatch() {
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    SetUnhandledExceptionFilter(previousFilter);
    gWatch = nullptr;
}

void EarlyEndWatch::ClaimOrWait() {
    // The exchange returns the old value: the first caller gets 0 and goes on, a later one gets 1
    // and sleeps.
    if (InterlockedExchange(&gEnding, 1) != 0) {
        // Another ending is printing its report and will end the process.
        for (;;) Sleep(INFINITE);
    }
}

void EarlyEndWatch::End(const EarlyEnd& end) {
    ClaimOrWait();
    int status = report(end);
    if (end.interrupted) SayInterrupted();
    std::fflush(stdout);
    std::fflush(stderr);
    // The run limit gives no verdict of its own: the report's, on what came before it, stands.
    TerminateProcess(GetCurrentProcess(),
                     static_cast<UINT>(end.runLimit ? status : end.exitStatus));
    for (;;) Sleep(INFINITE);
}

LONG WINAPI EarlyEndWatch::OnUnhandledFault(EXCEPTION_POINTERS* pFault) {
    if (gWatch == nullptr) return EXCEPTION_CONTINUE_SEARCH;
    const EXCEPTION_RECORD* pRecord = pFault->ExceptionRecord;
    std::string call = CurrentPluginCall();
    std::string cause = FaultCause(*pRecord);
    if (cause.empty() && call.empty()) cause = PluginThreadFaultCause(*pRecord);
    gWatch->End(FaultEnd(pRecord->ExceptionCode, pRecord->ExceptionAddress,
                         ModuleOf(pRecord->ExceptionAddress), call, cause));
}

BOOL WINAPI EarlyEndWatch::OnConsoleEvent(DWORD event) {
    if (gWatch == nullptr) return FALSE;
    // Other events, such as logoff, pass to the next handler.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    gWatch->End({kExitInterrupted, true, std::string()});
}
