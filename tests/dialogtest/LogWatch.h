#pragma once
#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "testhost/base/Owned.h"

// Reads c:\log.txt every few milliseconds on a thread of its own and notes when each line
// appended since the construction first appeared, so a test sees when a value was written
// while the dialog test still blocks the test's thread. A handler may act on each new line
// at once, on the watching thread.
class LogWatch {
public:
    struct Line {
        std::string text;
        DWORD seenAt;  // GetTickCount clock, no earlier than the line was written
    };
    using LineHandler = std::function<void(const std::string& text)>;

    explicit LogWatch(LineHandler onLine = nullptr);
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    std::vector<Line> Lines() const;

private:
    static DWORD WINAPI ThreadMain(LPVOID pWatch);
    void Run();

    LineHandler onLine;
    std::string before;
    mutable std::mutex lock;
    std::vector<Line> lines;
    OwnedHandle stop;
    OwnedHandle thread;
};
