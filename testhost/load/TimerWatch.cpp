#include "testhost/load/TimerWatch.h"

#include <cstdio>
#include <mutex>

namespace {

using CreateTimer = BOOL(WINAPI*)(PHANDLE, HANDLE, WAITORTIMERCALLBACK, PVOID, DWORD, DWORD, ULONG);
using ChangeTimer = BOOL(WINAPI*)(HANDLE, HANDLE, ULONG, ULONG);
using DeleteTimer = BOOL(WINAPI*)(HANDLE, HANDLE, HANDLE);
using DeleteQueueEx = BOOL(WINAPI*)(HANDLE, HANDLE);
using DeleteQueue = BOOL(WINAPI*)(HANDLE);

struct LiveTimer {
    HANDLE timer;
    HANDLE queue;  // null for the process's default queue
    const void* pCallback;
    DWORD madeTick;
    DWORD dueMs;
    DWORD periodMs;
};

// Timer callbacks and the plug-in's threads call in on threads of their own.
std::mutex gLock;
std::vector<LiveTimer> gTimers;
ModuleRange gRange;
std::string gFileName;

// The system's own functions, not what any import table points at.
template <typename Function>
Function System(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

// A delete that the system took, even one that waits for a running callback to end.
bool Deleted(BOOL result) {
    return result || GetLastError() == ERROR_IO_PENDING;
}

BOOL WINAPI CreateTimerSeen(PHANDLE phTimer, HANDLE hQueue, WAITORTIMERCALLBACK pCallback,
                            PVOID pParameter, DWORD dueMs, DWORD periodMs, ULONG flags) {
    static const CreateTimer pSystem = System<CreateTimer>("CreateTimerQueueTimer");
    BOOL made = pSystem(phTimer, hQueue, pCallback, pParameter, dueMs, periodMs, flags);
    if (made && phTimer != nullptr) {
        DWORD error = GetLastError();
        {
            std::lock_guard<std::mutex> guard(gLock);
            gTimers.push_back({*phTimer, hQueue, reinterpret_cast<const void*>(pCallback),
                               GetTickCount(), dueMs, periodMs});
        }
        SetLastError(error);
    }
    return made;
}

BOOL WINAPI ChangeTimerSeen(HANDLE hQueue, HANDLE hTimer, ULONG dueMs, ULONG periodMs) {
    static const ChangeTimer pSystem = System<ChangeTimer>("ChangeTimerQueueTimer");
    BOOL changed = pSystem(hQueue, hTimer, dueMs, periodMs);
    if (changed) {
        std::lock_guard<std::mutex> guard(gLock);
        for (LiveTimer& timer : gTimers) {
            if (timer.timer != hTimer) continue;
            timer.madeTick = GetTickCount();
            timer.dueMs = dueMs;
            timer.periodMs = periodMs;
        }
    }
    return changed;
}

void ForgetTimers(HANDLE hQueue, HANDLE hTimer) {
    std::lock_guard<std::mutex> guard(gLock);
    for (size_t i = gTimers.size(); i-- > 0;) {
        bool gone = hTimer != nullptr ? gTimers[i].timer == hTimer : gTimers[i].queue == hQueue;
        if (gone) gTimers.erase(gTimers.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

BOOL WINAPI DeleteTimerSeen(HANDLE hQueue, HANDLE hTimer, HANDLE hDone) {
    static const DeleteTimer pSystem = System<DeleteTimer>("DeleteTimerQueueTimer");
    BOOL result = pSystem(hQueue, hTimer, hDone);
    DWORD error = GetLastError();
    if (Deleted(result)) ForgetTimers(hQueue, hTimer);
    SetLastError(error);
    return result;
}

BOOL WINAPI DeleteQueueExSeen(HANDLE hQueue, HANDLE hDone) {
    static const DeleteQueueEx pSystem = System<DeleteQueueEx>("DeleteTimerQueueEx");
    BOOL result = pSystem(hQueue, hDone);
    DWORD error = GetLastError();
    if (Deleted(result) && hQueue != nullptr) ForgetTimers(hQueue, nullptr);
    SetLastError(error);
    return result;
}

BOOL WINAPI DeleteQueueSeen(HANDLE hQueue) {
    static const DeleteQueue pSystem = System<DeleteQueue>("DeleteTimerQueue");
    BOOL result = pSystem(hQueue);
    DWORD error = GetLastError();
    if (Deleted(result) && hQueue != nullptr) ForgetTimers(hQueue, nullptr);
    SetLastError(error);
    return result;
}

std::string CallbackText(const void* pCallback) {
    if (gRange.Contains(pCallback)) return OffsetText(gFileName, gRange, pCallback);
    char text[32];
    std::snprintf(text, sizeof text, "%p", pCallback);
    return text;
}

}  // namespace

TimerWatch::~TimerWatch() {
    Restore();
}

void TimerWatch::Watch(HMODULE hModule, const ModuleRange& range, const std::string& fileName) {
    Restore();
    {
        std::lock_guard<std::mutex> guard(gLock);
        gTimers.clear();
        gRange = range;
        gFileName = fileName;
    }
    const struct {
        const char* name;
        void* pReplacement;
    } kReplaced[] = {
        {"CreateTimerQueueTimer", reinterpret_cast<void*>(CreateTimerSeen)},
        {"ChangeTimerQueueTimer", reinterpret_cast<void*>(ChangeTimerSeen)},
        {"DeleteTimerQueueTimer", reinterpret_cast<void*>(DeleteTimerSeen)},
        {"DeleteTimerQueueEx", reinterpret_cast<void*>(DeleteQueueExSeen)},
        {"DeleteTimerQueue", reinterpret_cast<void*>(DeleteQueueSeen)},
    };
    patches = std::vector<ImportPatch>(sizeof kReplaced / sizeof kReplaced[0]);
    for (size_t i = 0; i < patches.size(); ++i)
        patches[i].Apply(hModule, kReplaced[i].name, kReplaced[i].pReplacement);
}

void TimerWatch::Restore() {
    for (ImportPatch& patch : patches) patch.Restore();
    patches.clear();
}

void TimerWatch::Abandon() {
    for (ImportPatch& patch : patches) patch.Abandon();
    patches.clear();
}

std::vector<TimerRecord> TimerWatch::StillToFire() const {
    std::lock_guard<std::mutex> guard(gLock);
    std::vector<TimerRecord> left;
    DWORD now = GetTickCount();
    for (const LiveTimer& timer : gTimers) {
        bool dueLater = now - timer.madeTick < timer.dueMs;
        if (timer.periodMs == 0 && !dueLater) continue;
        left.push_back({CallbackText(timer.pCallback), timer.dueMs, timer.periodMs});
    }
    return left;
}
