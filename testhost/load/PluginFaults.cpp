#include "testhost/load/PluginFaults.h"

#include <tlhelp32.h>

#include <cstdio>

#include "testhost/load/GuardedTable.h"
#include "testhost/base/Owned.h"

namespace {

// The fault filter reads these without a lock; a plug-in is unloaded a few times a run.
const int kUnloadedSlots = 8;
void* volatile gUnloadedBase[kUnloadedSlots] = {};
volatile size_t gUnloadedSize[kUnloadedSlots] = {};
volatile LONG gUnloadedCount = 0;

const char kWrotePast[] = "the plug-in wrote past the function table it was given";
const char kReadPast[] = "the plug-in read past the function table it was given";
const char kRanAfterUnload[] = "a thread of the plug-in ran after the DLL was unloaded";
// Application-defined status values, as the system's own fault codes are laid out.
const UINT kExitWrotePast = 0xE0A50001;
const UINT kExitReadPast = 0xE0A50002;
const UINT kExitRanAfterUnload = 0xE0A50003;

// ThreadQuerySetWin32StartAddress: the address a thread was started at.
const ULONG kThreadStartAddress = 9;
using QueryThread = LONG(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);

// Where a running thread started; nullptr while the system cannot tell. False for a thread
// that has ended (or cannot be asked), which cannot run on.
bool StartOf(DWORD threadId, const void*& pStartOut) {
    static QueryThread pQuery = reinterpret_cast<QueryThread>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
    OwnedHandle thread(OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId));
    DWORD exitCode = 0;
    if (!thread || !GetExitCodeThread(thread.Get(), &exitCode) || exitCode != STILL_ACTIVE)
        return false;
    void* pStart = nullptr;
    if (pQuery == nullptr ||
        pQuery(thread.Get(), kThreadStartAddress, &pStart, sizeof pStart, nullptr) != 0)
        pStart = nullptr;
    pStartOut = pStart;
    return true;
}

}  // namespace

bool ModuleRange::Contains(const void* address) const {
    const char* pAddress = static_cast<const char*>(address);
    return pBase != nullptr && pAddress >= pBase && pAddress < pBase + size;
}

ModuleRange RangeOf(HMODULE hModule) {
    ModuleRange range;
    if (hModule == nullptr) return range;
    const char* pBase = reinterpret_cast<const char*>(hModule);
    const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    const IMAGE_NT_HEADERS* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    range.pBase = pBase;
    range.size = pNt->OptionalHeader.SizeOfImage;
    return range;
}

ThreadStarts SortThreadStarts(const std::vector<const void*>& starts, const ModuleRange& range,
                              const std::string& fileName) {
    ThreadStarts sorted;
    for (const void* pStart : starts) {
        if (pStart == nullptr) {
            ++sorted.unknown;
            continue;
        }
        if (!range.Contains(pStart)) continue;
        char offset[32];
        std::snprintf(offset, sizeof offset, "+0x%lX",
                      static_cast<unsigned long>(static_cast<const char*>(pStart) - range.pBase));
        sorted.inRange.push_back(fileName + offset);
    }
    return sorted;
}

ThreadStarts ThreadsStartedIn(const ModuleRange& range, const std::string& fileName) {
    std::vector<const void*> starts;
    OwnedFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    // Without a list no thread can be ruled out.
    if (!snapshot) return SortThreadStarts({nullptr}, range, fileName);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more;
         more = Thread32Next(snapshot.Get(), &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId() ||
            entry.th32ThreadID == GetCurrentThreadId())
            continue;
        const void* pStart = nullptr;
        if (StartOf(entry.th32ThreadID, pStart)) starts.push_back(pStart);
    }
    return SortThreadStarts(starts, range, fileName);
}

std::string LingeringThreadsProblem(const std::vector<std::string>& starts) {
    if (starts.empty()) return std::string();
    std::string list;
    for (const std::string& start : starts) list += (list.empty() ? "" : ", ") + start;
    std::string count = std::to_string(starts.size());
    return count + (starts.size() == 1 ? " thread" : " threads") +
           " of the plug-in still ran after NP_Shutdown returned, started at " + list +
           "; the DLL was left loaded";
}

void RememberUnloadedPlugin(const ModuleRange& range) {
    LONG slot = InterlockedIncrement(&gUnloadedCount) - 1;
    if (slot >= kUnloadedSlots || range.pBase == nullptr) return;
    gUnloadedSize[slot] = range.size;
    InterlockedExchangePointer(&gUnloadedBase[slot], const_cast<char*>(range.pBase));
}

std::string FaultCause(const EXCEPTION_RECORD& record) {
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2 &&
        IsPastAGuardedTable(reinterpret_cast<const void*>(record.ExceptionInformation[1]))) {
        return record.ExceptionInformation[0] == 0 ? kReadPast : kWrotePast;
    }
    for (int i = 0; i < kUnloadedSlots; ++i) {
        ModuleRange range;
        range.pBase = static_cast<const char*>(gUnloadedBase[i]);
        range.size = gUnloadedSize[i];
        if (range.Contains(record.ExceptionAddress)) return kRanAfterUnload;
    }
    return std::string();
}

UINT ExitCodeForFault(const EXCEPTION_RECORD& record) {
    std::string cause = FaultCause(record);
    if (cause == kWrotePast) return kExitWrotePast;
    if (cause == kReadPast) return kExitReadPast;
    if (cause == kRanAfterUnload) return kExitRanAfterUnload;
    return record.ExceptionCode;
}

std::string FaultCauseOfExitCode(DWORD exitCode) {
    switch (exitCode) {
    case kExitWrotePast:
        return kWrotePast;
    case kExitReadPast:
        return kReadPast;
    case kExitRanAfterUnload:
        return kRanAfterUnload;
    default:
        return std::string();
    }
}
