#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/Owned.h"

namespace seam {

// A process of its own (PipeSquatter.cpp) that holds one end of a named pipe while this
// owner lives: a process other than the one a side of the seam expects at that end. It lets
// go and ends when its owner goes.
class Squatter {
public:
    Squatter() = default;
    ~Squatter();
    Squatter(const Squatter&) = delete;
    Squatter& operator=(const Squatter&) = delete;

    // Starts it and waits until it holds path in role ("read", "write", "serve-outbound",
    // "serve-inbound"); false, with the reason, when it could not.
    bool Start(const std::string& role, const std::string& path, std::string& error);
    DWORD ProcessId() const { return processId; }

private:
    OwnedHandle process;
    OwnedFile input;  // its standard input: it holds the end until this closes
    DWORD processId = 0;
};

}  // namespace seam
