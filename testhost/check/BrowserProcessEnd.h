#pragma once
#include <windows.h>

#include <string>

#include "testhost/record/Problem.h"

// How the browser process ended when it ended before it told the judge that the run had
// ended: as the judge saw it from outside, with what the stream told last.
struct BrowserProcessEnd {
    enum class Kind {
        Ended,         // it ended by itself, with an exit code
        Crashed,       // it ended with a fault, or with a fault it told of just before
        Silent,        // it sent nothing for too long, and the judge ended it
        StreamBroken,  // what came down the record pipe broke the stream's format
    };
    Kind kind = Kind::Ended;
    std::string during;  // the call or stage running when it went, empty for none
    DWORD exitCode = 0;
    std::string fault;      // Crashed: "access violation at npX.dll+0x1234"
    int silentSeconds = 0;  // Silent
    std::string streamFault;
    DWORD tick = 0;  // when the judge saw it
};

// "the browser process ended during call 1 of TestDlg with exit code 0 (the plug-in called
// exit?)", "the browser process crashed: access violation at npX.dll+0x1234 during call 1 of
// TestDlg", "the browser process stopped answering (no event for 8 s) during call 1 of
// TestDlg: ended by testhost", "the record stream broke its format: ...".
Problem BrowserProcessEndProblem(const BrowserProcessEnd& end);
