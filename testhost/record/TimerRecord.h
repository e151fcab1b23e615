#pragma once
#include <windows.h>

#include <string>

// A timer-queue timer that the plug-in made and had not deleted once NP_Shutdown returned,
// one that would still fire: periodic, or due later.
struct TimerRecord {
    std::string callback;  // "npX.dll+0x1A2B", or an address outside the plug-in
    DWORD dueMs = 0;       // its first firing after it was made (or last changed)
    DWORD periodMs = 0;    // 0 for a timer that fires once
};
