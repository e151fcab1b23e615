#include "testhost/load/ThreadStartWatch.h"

#include <cstdint>
#include <mutex>
#include <utility>

#include "testhost/base/Owned.h"

namespace {

using StartRoutineEx = unsigned(__stdcall*)(void*);
using StartRoutine = void(__cdecl*)(void*);
using BeginThreadEx = uintptr_t(__cdecl*)(void*, unsigned, StartRoutineEx, void*, unsigned,
                                          unsigned*);
using BeginThread = uintptr_t(__cdecl*)(StartRoutine, unsigned, void*);

// The plug-in's threads call in on threads of their own.
std::mutex gLock;
std::vector<StartedThread> gStarted;
// A handle of each, held so that its id names no other thread for as long as the watch keeps
// it, even once it has ended.
std::vector<OwnedHandle> gHeld;
// The runtime's functions the module imported, as its import table held them.
BeginThreadEx gBeginThreadEx = nullptr;
BeginThread gBeginThread = nullptr;

void NoteThread(HANDLE hThread, const char* through) {
    DWORD error = GetLastError();
    HANDLE hHeld = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), hThread, GetCurrentProcess(), &hHeld,
                        SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE, 0)) {
        OwnedHandle held(hHeld);
        DWORD id = GetThreadId(held.Get());
        if (id != 0) {
            std::lock_guard<std::mutex> guard(gLock);
            gStarted.push_back({id, through});
            gHeld.push_back(std::move(held));
        }
    }
    SetLastError(error);
}

HANDLE WINAPI CreateThreadSeen(LPSECURITY_ATTRIBUTES pSecurity, SIZE_T stackBytes,
                               LPTHREAD_START_ROUTINE pStart, LPVOID pParameter, DWORD flags,
                               LPDWORD pId) {
    static const auto pSystem =
        reinterpret_cast<decltype(&CreateThread)>(reinterpret_cast<void (*)()>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CreateThread")));
    HANDLE hThread = pSystem(pSecurity, stackBytes, pStart, pParameter, flags, pId);
    if (hThread != nullptr) NoteThread(hThread, "CreateThread");
    return hThread;
}

uintptr_t __cdecl BeginThreadExSeen(void* pSecurity, unsigned stackBytes, StartRoutineEx pStart,
                                    void* pParameter, unsigned flags, unsigned* pId) {
    uintptr_t hThread = gBeginThreadEx(pSecurity, stackBytes, pStart, pParameter, flags, pId);
    if (hThread != 0) NoteThread(reinterpret_cast<HANDLE>(hThread), "_beginthreadex");
    return hThread;
}

// The thread closes this handle itself as it ends, so it is read at once.
uintptr_t __cdecl BeginThreadSeen(StartRoutine pStart, unsigned stackBytes, void* pParameter) {
    uintptr_t hThread = gBeginThread(pStart, stackBytes, pParameter);
    if (hThread != 0 && hThread != static_cast<uintptr_t>(-1))
        NoteThread(reinterpret_cast<HANDLE>(hThread), "_beginthread");
    return hThread;
}

}  // namespace

ThreadStartWatch::~ThreadStartWatch() {
    Restore();
}

void ThreadStartWatch::Watch(HMODULE hModule) {
    Restore();
    {
        std::lock_guard<std::mutex> guard(gLock);
        gStarted.clear();
        gHeld.clear();
    }
    patches = std::vector<ImportPatch>(3);
    patches[0].Apply(hModule, "CreateThread", reinterpret_cast<void*>(CreateThreadSeen));
    // The runtime's own are known before the entries point here.
    patches[1].Apply(hModule, "_beginthreadex", reinterpret_cast<void*>(BeginThreadExSeen),
                     reinterpret_cast<void**>(&gBeginThreadEx));
    patches[2].Apply(hModule, "_beginthread", reinterpret_cast<void*>(BeginThreadSeen),
                     reinterpret_cast<void**>(&gBeginThread));
}

void ThreadStartWatch::Restore() {
    for (ImportPatch& patch : patches) patch.Restore();
    patches.clear();
}

std::vector<StartedThread> ThreadStartWatch::Started() const {
    std::lock_guard<std::mutex> guard(gLock);
    return gStarted;
}
