#pragma once
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "testhost/load/ThreadStartWatch.h"

// Where a library lies in this process's memory, from its own header.
struct ModuleRange {
    const char* pBase = nullptr;
    size_t size = 0;
    bool Contains(const void* address) const;
};
ModuleRange RangeOf(HMODULE hModule);
// A place in the library as the reports name it: "npX.dll+0x1A2B".
std::string OffsetText(const std::string& fileName, const ModuleRange& range, const void* pAt);

// The threads of this process, other than the caller's, by where they started.
struct ThreadStarts {
    // Those that started in range, the plug-in's own threads: "npX.dll+0x1A2B" each.
    std::vector<std::string> inRange;
    // Those still running whose start the system cannot tell yet. Under Wine a thread's start
    // is known only once the thread has begun to run, which on a loaded machine can be long
    // after CreateThread returned; until then it may be the plug-in's.
    int unknown = 0;
    // Those that started elsewhere (in a C runtime's thread start, say) with the plug-in's code
    // on their stack, a call into it still running: the innermost such place of each,
    // "npX.dll+0x1A2B".
    std::vector<std::string> onStack;
    // Those that the plug-in's code started (ThreadStartWatch) that are neither of the above:
    // whose start routine lies elsewhere and whose stack shows none of its code, a thread of a
    // C runtime waiting in a system call for instance: "npX.dll through _beginthreadex" each.
    std::vector<std::string> startedBy;

    bool AnyOfThePlugin() const {
        return !inRange.empty() || !onStack.empty() || !startedBy.empty();
    }
};
ThreadStarts ThreadsStartedIn(const ModuleRange& range, const std::string& fileName,
                              const std::vector<StartedThread>& started = {});
// The same from the start addresses of the running threads, nullptr for one not yet known.
ThreadStarts SortThreadStarts(const std::vector<const void*>& starts, const ModuleRange& range,
                              const std::string& fileName);

// The problem line for threads of the plug-in that still run after NP_Shutdown returned:
// "1 thread of the plug-in still ran after NP_Shutdown returned, started at npX.dll+0x1A2B;
// the DLL was left loaded", and for threads that started elsewhere "..., with npX.dll+0x1A2B
// on the stack; ...", and for threads it started that show neither "..., started by npX.dll
// through _beginthreadex; ...". Both process models say it this way.
std::string LingeringThreadsProblem(const std::vector<std::string>& starts,
                                    const std::vector<std::string>& onStack = {},
                                    const std::vector<std::string>& startedBy = {});

// A plug-in's range once the DLL is unloaded, so that a fault there is put down to the
// thread of the plug-in that ran on.
void RememberUnloadedPlugin(const ModuleRange& range);

// The plug-in's range while the DLL is loaded, so that a fault in a thread it started is
// put down to it.
void RememberLoadedPlugin(const ModuleRange& range);
// For a fault outside any call into the plug-in: "the plug-in crashed in a thread it
// started" when the faulting thread, this one, started in the loaded plug-in or the fault
// is in its code; else empty. Safe in a fault filter.
std::string PluginThreadFaultCause(const EXCEPTION_RECORD& record);

// What a fault shows by where it happened, for the fault filters of both processes:
// "the plug-in wrote past the function table it was given" for a touch of a table's guard,
// "a thread of the plug-in ran after the DLL was unloaded" for code where an unloaded
// plug-in lay; empty for any other fault. Safe in a fault filter.
std::string FaultCause(const EXCEPTION_RECORD& record);

// The plug-in process ends with one of these codes for a fault whose cause it saw, so that
// the browser names the same cause; the fault's own code otherwise.
UINT ExitCodeForFault(const EXCEPTION_RECORD& record);
// The cause an exit code of the plug-in process stands for, or empty.
std::string FaultCauseOfExitCode(DWORD exitCode);
