#pragma once
#include <string>
#include <vector>

#include "testhost/record/Problem.h"

// What the plug-in shares with the browser in the browser's process and must leave as it
// found it: the process's current directory and the C runtime's standard output. A browser
// that resolves a relative path, or writes to its standard output, after the plug-in changed
// them would do something else than it meant.
class SharedStateWatch {
public:
    // As they are now, before the plug-in has run.
    void Note();
    // After a call into the plug-in: a problem for each that it changed, once each.
    void Check(const std::string& call, std::vector<Problem>& problems);

private:
    std::wstring directory;
    bool directoryChanged = false;
    bool outputClosed = false;
};
