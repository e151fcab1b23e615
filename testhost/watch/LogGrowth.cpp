#include "testhost/watch/LogGrowth.h"

#include "testhost/base/FileText.h"

bool LogGrowth::Start(const LogMark& markIn) {
    {
        std::lock_guard<std::mutex> guard(lock);
        mark = markIn;
        growth.clear();
    }
    return thread.Start([this](HANDLE stopped) {
        while (WaitForSingleObject(stopped, kLookEveryMs) == WAIT_TIMEOUT) Look();
    });
}

void LogGrowth::Stop() {
    thread.Stop();
}

void LogGrowth::Look() {
    DWORD now = GetTickCount();
    std::lock_guard<std::mutex> guard(lock);
    long long size = FileSize(mark.path);
    long long last = growth.empty() ? mark.size : growth.back().second;
    if (size > last) growth.emplace_back(now, size);
}

std::vector<DWORD> LogGrowth::LineTicks() const {
    std::lock_guard<std::mutex> guard(lock);
    std::string appended = ReadFileFrom(mark.path, mark.size);
    std::vector<DWORD> ticks;
    size_t next = 0;
    while (next < appended.size()) {
        size_t end = appended.find('\n', next);
        end = end == std::string::npos ? appended.size() : end + 1;
        long long whole = mark.size + static_cast<long long>(end);
        DWORD tick = 0;
        for (const auto& seen : growth) {
            if (seen.second >= whole) {
                tick = seen.first;
                break;
            }
        }
        ticks.push_back(tick);
        next = end;
    }
    return ticks;
}
