#pragma once
#include <string>
#include <vector>

#include "testhost/record/SharedStateChange.h"

// What the plug-in shares with the process that holds it and must leave as it found it: the
// process's current directory and the C runtime's standard output. A browser (or its plug-in
// process) that resolves a relative path, or writes to its standard output, after the plug-in
// changed them would do something else than it meant. Looked at after each entry point only:
// a call on an object is too frequent for it.
class SharedStateWatch {
public:
    // As they are now, before the plug-in has run.
    void Note();
    // After a call into the plug-in: each that it changed, once each.
    std::vector<SharedStateChange> Check(const std::string& call);

private:
    std::wstring directory;
    bool directoryChanged = false;
    bool outputClosed = false;
};
