#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "testhost/load/ImportPatch.h"

// A thread that the plug-in's own code started, by its id and the function it called.
struct StartedThread {
    DWORD id;
    const char* through;  // "CreateThread", "_beginthreadex", "_beginthread"
};

// The threads the plug-in starts, seen through its own import table: its calls of
// CreateThread, and of _beginthreadex and _beginthread of whichever C runtime it imports them
// from, reach testhost's, which call the original and note the thread's id. So a thread the
// plug-in started is known as its own whatever its start routine and wherever it waits. One
// watch per process: the replacements carry no user data.
class ThreadStartWatch {
public:
    ThreadStartWatch() = default;
    ~ThreadStartWatch();
    ThreadStartWatch(const ThreadStartWatch&) = delete;
    ThreadStartWatch& operator=(const ThreadStartWatch&) = delete;

    void Watch(HMODULE hModule);
    // The module's imports as they were, while it is loaded.
    void Restore();

    // Every thread started so far through the module's imports, in order, ended ones too.
    std::vector<StartedThread> Started() const;

private:
    std::vector<ImportPatch> patches;
};
