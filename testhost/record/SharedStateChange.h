#pragma once
#include <cstdint>
#include <string>

#include "testhost/record/Problem.h"

// A change the plug-in made to what it shares with the process it runs in, and must leave as
// it found it: the current directory, or the C runtime's standard output. Seen in whichever
// process holds the plug-in: the browser process in process, the plug-in process out of
// process, where a real browser's plug-in process would lose its output or resolve its
// relative paths elsewhere just the same.
struct SharedStateChange {
    // The numbers go over the seam (ProcessStateNote).
    enum class What : uint32_t { Directory = 0, OutputClosed = 1 };
    static constexpr uint32_t kMostWhat = 1;

    What what = What::Directory;
    std::string call;  // the entry point it returned from: "NP_Initialize", ...
    std::string from;  // the directory before and after; empty for OutputClosed
    std::string to;
};

// "the plug-in changed the plug-in process's current directory during NP_Initialize, from A
// to B", "the plug-in closed the browser process's standard output during NP_Shutdown";
// process is ProcessName's ("the browser process").
Problem SharedStateProblem(const SharedStateChange& change, const std::string& process);
