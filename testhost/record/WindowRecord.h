#pragma once
#include <windows.h>

#include <string>

// A top-level window as a report names it.
struct WindowRecord {
    std::string className;
    std::string title;
};

// A top-level window that the plug-in's thread made, of any class, and its life. Dialogs are
// among them too (the dialogs' own record judges those); the checks say which of the others
// the run explains.
struct TopWindowRecord {
    HWND hwnd = nullptr;
    std::string className;
    std::string title;  // as last shown, or as made if never shown
    HWND owner = nullptr;
    std::string ownerClass;  // the owner's class when the window was made
    bool dialog = false;     // of the system's dialog class, top-level
    int call = 0;            // the innermost script call running when it was made, 0 for none
    std::string during;      // the call or stage of the plug-in's it was made in, empty for none
    DWORD createdTick = 0;
    DWORD shownTick = 0;      // the first time it was shown, 0 for never
    DWORD destroyedTick = 0;  // 0 while it lived
};
