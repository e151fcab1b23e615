#pragma once
#include <string>

// Collects the process's standard output in a temporary file while the plug-in runs, so the
// report can show its trace lines apart from the rest. The plug-in and the host share the C
// runtime's stdout, so their lines stay in the order they were written; the standard output
// handle is switched too, for a plug-in whose runtime starts after the capture began.
class TraceCapture {
public:
    TraceCapture() = default;
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    bool Start();
    // Puts standard output back and returns what was written meanwhile (empty if not started).
    std::string Stop();
    bool Active() const { return savedFd >= 0; }

private:
    int savedFd = -1;
    void* savedHandle = nullptr;
    std::string path;
};
