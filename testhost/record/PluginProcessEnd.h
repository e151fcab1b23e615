#pragma once
#include <windows.h>

#include <string>

// What became of the plug-in process while the browser watched it.
struct PluginProcessEnd {
    enum class Kind {
        None,   // it lived on
        Hung,   // its main thread dispatched nothing for longer than the hang timeout; the
                // browser ended it
        Ended,  // it ended by itself or from outside: a fault, or someone ended it
    };
    Kind kind = Kind::None;
    DWORD tick = 0;           // when the browser noticed
    DWORD exitCode = 0;       // Ended: the process's own exit code
    std::string during;       // the call running then ("call 1 TestDlg"), empty for none
    bool unpingable = false;  // Hung: the process made no window for the pings at all
};
