#pragma once
#include <string>

// Collects what the code under test writes to the C library's standard output (the plug-in
// prints its trace lines with printf) between construction and Text(). The plug-in and the
// test program share one C runtime, so redirecting file descriptor 1 catches both.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Everything written so far; capturing goes on.
    std::string Text();

private:
    int savedFd;
    std::string path;
};
