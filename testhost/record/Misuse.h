#pragma once
#include <cstdint>
#include <string>

// A rule of the browser interface that the plug-in broke, as a debug build of a browser names
// it: the call, its arguments as the plug-in passed them, and what was wrong
// (browser/Misuse.h makes them).
struct Misuse {
    std::string call;       // "NPN_GetValue", "NPClass invoke result", ...
    std::string arguments;  // "(instance 0x0012F000, variable 15, value NULL)"
    std::string rule;       // "the value pointer is NULL"
    // Misuse of the same kind (the same call and rule) after this one, counted but not
    // quoted: only the first kQuotedOfAKind of a kind are kept, the last of them with this.
    uint32_t more = 0;

    // "NPN_GetValue(instance 0x..., variable 15, value NULL): the value pointer is NULL"
    std::string Text() const;
    // The same instance: call, arguments and rule (not the count after it).
    bool operator==(const Misuse& other) const;
};

// "once the browser was gone: 1234 calls refused, the first NPN_MemAlloc": one home for the
// words that the report's misuse: and the problem both say.
std::string CallsWithNoBrowserText(uint64_t count, const std::string& first);
