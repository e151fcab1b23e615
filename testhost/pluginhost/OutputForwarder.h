#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/Owned.h"
#include "testhost/base/StdoutRedirect.h"

// The plug-in process's standard output, sent to a temporary file from the start; Take hands
// over what was written since the last call. The plug-in process sends that ahead of every
// message, so the browser prints the plug-in's trace lines where they happened among its own.
// The file stays open for reading, so each Take reads only what is new; what the C runtime
// still holds in its buffer is taken from there, unwritten (CrtStdoutBuffer.h).
class OutputForwarder {
public:
    OutputForwarder();
    ~OutputForwarder();
    OutputForwarder(const OutputForwarder&) = delete;
    OutputForwarder& operator=(const OutputForwarder&) = delete;

    bool Active() const { return redirect.Active() && file.Valid(); }
    // At most mostBytes of it; the rest stays for the next call.
    std::string Take(size_t mostBytes);

private:
    TempFile file;  // goes with the process, however it ends
    StdoutRedirect redirect;
};
