#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/TempFile.h"

// The process's standard output pointed somewhere else for a while: the C runtime's file
// descriptor 1, which the plug-in and this program share (so their lines stay in the order
// they were written), and the standard output handle, for a runtime that starts only after
// the redirection began. Nothing is lost in between: the stream is flushed at both ends.
class StdoutRedirect {
public:
    // Opens path for writing, emptied, and sends standard output there; Active() tells
    // whether that worked.
    explicit StdoutRedirect(const std::string& path);
    // Sends standard output to an open file, which stays open for the redirection's time.
    explicit StdoutRedirect(HANDLE hFile);
    ~StdoutRedirect();
    StdoutRedirect(const StdoutRedirect&) = delete;
    StdoutRedirect& operator=(const StdoutRedirect&) = delete;

    bool Active() const { return savedFd >= 0; }
    // Puts standard output back; once only, later calls do nothing.
    void Restore();

private:
    void Redirect(int fd);

    int savedFd = -1;
    void* savedHandle = nullptr;
};

// Collects standard output in a temporary file from construction on, so that what was written
// can be read apart from the rest (the plug-in's trace lines, for instance). The file goes
// with the capture, or with the process however it ends (TempFile).
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    bool Active() const { return redirect.Active(); }
    // Everything written so far; capturing goes on.
    std::string Text();
    // Puts standard output back and returns what was written meanwhile (empty once stopped).
    std::string Stop();

private:
    TempFile file;
    StdoutRedirect redirect;
};
