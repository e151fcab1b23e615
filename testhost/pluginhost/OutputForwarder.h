#pragma once
#include <windows.h>

#include <string>

// The plug-in process's standard output goes to a temporary file of its own (deleted when the
// process ends); Take hands over what was written since the last call. The plug-in process
// sends that ahead of every message, so the browser prints the plug-in's trace lines where
// they happened among its own. The C runtime's stdout and the standard output handle are both
// switched, as the plug-in's runtime may start writing either way.
class OutputForwarder {
public:
    OutputForwarder() = default;
    ~OutputForwarder();
    OutputForwarder(const OutputForwarder&) = delete;
    OutputForwarder& operator=(const OutputForwarder&) = delete;

    bool Start();
    std::string Take();

private:
    HANDLE hRead = INVALID_HANDLE_VALUE;
};
