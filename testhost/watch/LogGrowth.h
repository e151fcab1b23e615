#pragma once
#include <windows.h>

#include <mutex>
#include <utility>
#include <vector>

#include "testhost/watch/LogFile.h"
#include "testhost/base/StoppableThread.h"

// When each line of the dialog test's log arrived during the run: a thread of testhost's
// looks at the file's size every kLookEveryMs and notes each growth with its tick, so that a
// line is stamped within that much of its append. It never opens the file while it looks, so
// the plug-in's appends meet no lock of ours.
class LogGrowth {
public:
    static constexpr DWORD kLookEveryMs = 10;

    LogGrowth() = default;
    ~LogGrowth() { Stop(); }
    LogGrowth(const LogGrowth&) = delete;
    LogGrowth& operator=(const LogGrowth&) = delete;

    bool Start(const LogMark& mark);
    void Stop();

    // One tick per line appended since the mark, in the order ReadAppendedLines gives them:
    // the first look that saw the line whole, or 0 for a line no look saw.
    std::vector<DWORD> LineTicks() const;

private:
    void Look();

    mutable std::mutex lock;
    LogMark mark;
    std::vector<std::pair<DWORD, long long>> growth;  // tick and size, as seen
    StoppableThread thread;
};
