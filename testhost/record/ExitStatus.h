#pragma once

// testhost's exit statuses, the table of the README. 3 is left out: the C runtime's abort()
// ends a program with it.
enum ExitStatus : int {
    kExitAsExpected = 0,
    kExitMisbehaved = 1,   // a problem line: the plug-in did something wrong, crashed or hung
    kExitNotRun = 2,       // bad usage, no plug-in, no window, or an output that cannot be written
    kExitLogUnjudged = 4,  // nothing wrong seen, but c:\log.txt cannot be written, so not judged
    kExitPageFailed = 5,   // the plug-in did nothing wrong, but a script step failed as the
                           // page's script would (a method or property the object lacks)
    kExitRunLimit = 6,     // testhost's own run limit ended the run; no verdict on the plug-in
    kExitHostFault = 70,   // testhost itself faulted, outside any call into the plug-in
    kExitInterrupted = 130,  // Ctrl-C, SIGINT or the console closing
};
