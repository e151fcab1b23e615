#pragma once
#include <windows.h>

#include <atomic>
#include <cfenv>
#include <functional>
#include <memory>

#include "testhost/base/Owned.h"

// The judge writes its report, its JSON and its timeline from the record once the browser
// process has ended; the record is the plug-in's to make long, so the run limit holds for
// that writing too. The writing runs on a thread of its own and tells the verdict as soon as
// it has read the record; past the deadline the judge ends with the verdict it has.
struct ReportProgress {
    std::atomic<int> verdict{-1};        // the exit status, once the record was read
    std::atomic<bool> jsonBegun{false};  // the JSON report is being written
};

class ReportWatch {
public:
    // make writes the outputs and returns the status; it starts at once.
    explicit ReportWatch(std::function<int(ReportProgress&)> make);
    // Waits for the writing to end: once it has not ended when the writing is let go (the
    // process ends without waiting, or a test released it).
    ~ReportWatch();
    ReportWatch(const ReportWatch&) = delete;
    ReportWatch& operator=(const ReportWatch&) = delete;

    struct Outcome {
        bool cut = false;  // the deadline came first
        int status = 0;    // make's, or the verdict known by the deadline, or the fallback
    };
    // Until make returned or the tick deadline came.
    Outcome Await(DWORD deadlineTick, int fallbackStatus);
    const ReportProgress& Progress() const { return shared->progress; }

private:
    struct Shared {
        std::function<int(ReportProgress&)> make;
        // The floating-point settings of the thread that made the watch: on x86 a new thread
        // starts with another precision, and the timeline would come out other than the one
        // --report-from draws.
        std::fenv_t floating;
        ReportProgress progress;
        int status = 0;
    };
    static DWORD WINAPI ThreadMain(LPVOID pShared);

    std::unique_ptr<Shared> shared;
    OwnedHandle thread;
};
