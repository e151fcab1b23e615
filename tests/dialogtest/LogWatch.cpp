/*
 * Polls the log from a second thread and collects the lines added to it. The constructor reads the
 * starting content before the thread exists, and Run compares each later reading with that same
 * content. The lock guards lines, which both threads touch.
 */
#include "tests/dialogtest/LogWatch.h"

#include "tests/dialogtest/LogFile.h"

namespace {
const DWORD kReadEveryMs = 2;
}

LogWatch::LogWatch(LineHandler lineHandler) : onLine(std::move(lineHandler)), before(ReadLog()) {
    stop.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    thread.Reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
}

LogWatch::~LogWatch() {
    SetEvent(stop.Get());
    // The thread works on this object's members, so they must outlive it.
    WaitForSingleObject(thread.Get(), INFINITE);
}

std::vector<LogWatch::Line> LogWatch::Lines() const {
    std::lock_guard<std::mutex> guard(lock);
    return lines;
}

DWORD WINAPI LogWatch::ThreadMain(LPVOID pWatch) {
    static_cast<LogWatch*>(pWatch)->Run();
    return 0;
}

void LogWatch::Run() {
    size_t known = 0;
    while (WaitForSingleObject(stop.Get(), kReadEveryMs) == WAIT_TIMEOUT) {
        DWORD now = GetTickCount();
        // A line still being written counts once its line end is there.
        std::string log = ReadLog();
        size_t lastLineEnd = log.rfind("\r\n");
        log.resize(lastLineEnd == std::string::npos ? 0 : lastLineEnd + 2);
        std::vector<std::string> appended = AppendedLines(before, log);
        // AppendedLines returns all lines since the start each time; known skips those already
        // reported.
        for (; known < appended.size(); ++known) {
            {
                std::lock_guard<std::mutex> guard(lock);
                lines.push_back({appended[known], now});
            }
            // Called with the lock released, so a handler may call Lines() without deadlock.
            if (onLine) onLine(appended[known]);
        }
    }
}
