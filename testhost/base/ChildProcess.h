#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/Owned.h"

// The standard handles a program of ours is started with; any of them may be null.
struct StdHandles {
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
};

// This program's own file, however long its path.
std::wstring OwnProgramPath();

// One argument as the system's command line parser reads it back.
std::string QuotedArgument(const std::string& arg);

// This process's own three, as the C runtime and the system now hold them.
StdHandles OwnStdHandles();

// A program of ours, running inside a job object whose closing ends it and everything it
// started, however this process ends.
struct ChildProcess {
    OwnedHandle process;
    OwnedHandle job;  // invalid when the system refused one; the process runs all the same
    DWORD id = 0;
};

// Starts exe with commandLine (exe first among its words) with these standard handles and no
// other handle of this process's: whatever else is inheritable here stays here. It is put in
// its job before it runs a single instruction. Asked again while the system fails for no
// cause of ours (TransientRetry.h). False with GetLastError's code set.
bool StartInJob(const std::wstring& exe, std::wstring commandLine, const StdHandles& handles,
                ChildProcess& child);
