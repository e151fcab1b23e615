#pragma once
#include <string>

// A rule of the browser interface that the plug-in broke, as a debug build of a browser names
// it: the call, its arguments as the plug-in passed them, and what was wrong
// (browser/Misuse.h makes them).
struct Misuse {
    std::string call;       // "NPN_GetValue", "NPClass invoke result", ...
    std::string arguments;  // "(instance 0x0012F000, variable 15, value NULL)"
    std::string rule;       // "the value pointer is NULL"

    // "NPN_GetValue(instance 0x..., variable 15, value NULL): the value pointer is NULL"
    std::string Text() const;
    bool operator==(const Misuse& other) const;
};
