#pragma once
#include <string>

#include "testhost/base/StdoutRedirect.h"

// The plug-in process's standard output, captured from the start; Take hands over what was
// written since the last call. The plug-in process sends that ahead of every message, so the
// browser prints the plug-in's trace lines where they happened among its own.
class OutputForwarder {
public:
    bool Active() const { return capture.Active(); }
    std::string Take();

private:
    StdoutCapture capture;
    size_t taken = 0;
};
