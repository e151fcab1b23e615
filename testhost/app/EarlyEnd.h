#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "testhost/record/Problem.h"

// The ways a run ends before its calls have returned: a fault nothing handled (the plug-in
// crashed), an interrupt (Ctrl-C, or SIGINT, which Wine turns into the console's Ctrl-C
// event), the console closing, and the watchdog. Whichever comes first has the report so
// far printed and ends the process at once with its status, without running the plug-in's
// detach code; anything ending after it waits for that.
struct EarlyEnd {
    int exitStatus;
    bool interrupted;
    std::string problem;  // the first problem line; empty for an interrupt
    // testhost's own run limit ended it; problem says which and during what. What the limit
    // cut short is not the plug-in's: the verdict is only on what was seen before it.
    bool runLimit = false;
    ProblemKind kind = ProblemKind::Crash;  // what the problem is
};

class EarlyEndWatch {
public:
    // report prints the report so far and returns its exit status (the one a run limit's end
    // takes); it runs on the thread of the ending (the faulting thread, the console's handler
    // thread, the watchdog's). One watch at a time.
    explicit EarlyEndWatch(std::function<int(const EarlyEnd&)> report);
    ~EarlyEndWatch();
    EarlyEndWatch(const EarlyEndWatch&) = delete;
    EarlyEndWatch& operator=(const EarlyEndWatch&) = delete;

    // Has the report printed and ends the process.
    [[noreturn]] void End(const EarlyEnd& end);
    // For the run's own end: from now on an interrupt waits for the process to end. If an
    // early end has begun already, waits for it to end the process instead.
    void ClaimOrWait();

private:
    static LONG WINAPI OnUnhandledFault(EXCEPTION_POINTERS* pFault);
    static BOOL WINAPI OnConsoleEvent(DWORD event);

    std::function<int(const EarlyEnd&)> report;
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
};

// Outside a run (finding the plug-in, the benchmark), an interrupt ends testhost with status
// 130 and "interrupted", with nothing to report: Wine's own handling would end it with 0.
void EndOnInterrupt();

// As Ctrl-C does: the run's early end when a run is under way, else the end outside a run.
[[noreturn]] void InterruptRun();

// "testhost: interrupted" on standard error, flushed.
void SayInterrupted();

// "access violation", "integer division by zero", ... or "exception 0xC0000409".
std::string FaultName(DWORD code);

// The first problem line for a fault: "the plug-in crashed: access violation at 0x6B581234
// in npX.dll during call 1 of TestDlg" when a call into the plug-in was running, else
// "testhost crashed: ... outside any call into the plug-in". A cause the fault shows by where
// it happened (FaultCause: a write past a table, a thread of an unloaded plug-in) is the
// plug-in's wherever it ran: "CAUSE: access violation at ... in ...[ during ...]".
EarlyEnd FaultEnd(DWORD code, const void* address, const std::string& module,
                  const std::string& call, const std::string& cause = std::string());
