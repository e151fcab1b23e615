#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "testhost/base/ChildProcess.h"

// The browser process as the judge keeps it: this program again, in its browser role,
// started suspended inside a job object, so that ending the job ends it and everything it
// started (the plug-in process among them), and so does the judge's own end, however it ends.
class BrowserProcess {
public:
    BrowserProcess() = default;
    ~BrowserProcess() { EndAll(); }
    BrowserProcess(const BrowserProcess&) = delete;
    BrowserProcess& operator=(const BrowserProcess&) = delete;

    // Runs this program with args (its own name not among them), with the judge's standard
    // input and error and hStdout as its standard output; false with a one-line reason.
    bool Start(const std::vector<std::string>& args, HANDLE hStdout, std::string& error);
    HANDLE Handle() const { return child.process.Get(); }
    DWORD Id() const { return child.id; }
    // Waits up to waitMs for it to end by itself; true when it has.
    bool AwaitEnd(DWORD waitMs) const;
    // Ends what is left in the job, and waits for the browser process to be gone.
    void EndAll();
    // Its exit code once it has ended (STILL_ACTIVE before).
    DWORD ExitCode() const;

private:
    ChildProcess child;
};
