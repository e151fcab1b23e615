/*
 * Puts faults and left-over threads down to the plug-in by comparing addresses with the memory
 * range of its DLL. The ranges are remembered in globals, which FaultCause and
 * PluginThreadFaultCause read back; some causes also have an exit code, which FaultCauseOfExitCode
 * turns into the same text in another process. Separately, ThreadsStartedIn sorts the running
 * threads by start address, then by what is on their stack, then by the recorded starts, and
 * LingeringThreadsProblem makes the report line from such lists.
 */
#include "testhost/load/PluginFaults.h"

#include <tlhelp32.h>

#include <cstdio>

#include "testhost/load/GuardedTable.h"
#include "testhost/base/Owned.h"

namespace {

// The fault filter reads these without a lock; a plug-in is unloaded a few times a run.
const int kUnloadedSlots = 8;
// Base and size at the same index belong together. A null base marks an empty slot, since
// ModuleRange::Contains then refuses every address.
void* volatile gUnloadedBase[kUnloadedSlots] = {};
volatile size_t gUnloadedSize[kUnloadedSlots] = {};
volatile LONG gUnloadedCount = 0;

const char kWrotePast[] = "the plug-in wrote past the function table it was given";
const char kReadPast[] = "the plug-in read past the function table it was given";
const char kRanAfterUnload[] = "a thread of the plug-in ran after the DLL was unloaded";
const char kCrashedInItsThread[] = "the plug-in crashed in a thread it started";
const char* volatile gLoadedBase = nullptr;
volatile size_t gLoadedSize = 0;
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
    // A thread can end between the snapshot that listed it and this call, so its exit code is
    // asked for before its start.
    if (!thread || !GetExitCodeThread(thread.Get(), &exitCode) || exitCode != STILL_ACTIVE)
        return false;
    void* pStart = nullptr;
    // A failed query leaves the start null, which is counted as unknown and not taken for a start
    // outside the plug-in.
    if (pQuery == nullptr ||
        pQuery(thread.Get(), kThreadStartAddress, &pStart, sizeof pStart, nullptr) != 0)
        pStart = nullptr;
    pStartOut = pStart;
    return true;
}

}  // namespace

bool ModuleRange::Contains(const void* address) const {
    const char* pAddress = static_cast<const char*>(address);
    // The end is exclusive: base 0x10000000 with size 0x5000 takes in 0x10004FFF but not
    // 0x10005000.
    return pBase != nullptr && pAddress >= pBase && pAddress < pBase + size;
}

ModuleRange RangeOf(HMODULE hModule) {
    ModuleRange range;
    if (hModule == nullptr) return range;
    const char* pBase = reinterpret_cast<const char*>(hModule);
    const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    const IMAGE_NT_HEADERS* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    range.pBase = pBase;
    // SizeOfImage covers the headers and all sections as mapped, so an address in the library's
    // data counts as inside too.
    range.size = pNt->OptionalHeader.SizeOfImage;
    return range;
}

std::string OffsetText(const std::string& fileName, const ModuleRange& range, const void* pAt) {
    char offset[32];
    // The address must lie in range, as nothing here tests it: with base 0x10000000, 0x10001A2B
    // gives "+0x1A2B".
    std::snprintf(offset, sizeof offset, "+0x%lX",
                  static_cast<unsigned long>(static_cast<const char*>(pAt) - range.pBase));
    return fileName + offset;
}

namespace {

// The image's code, where the return addresses of calls into it lie.
ModuleRange CodeRangeOf(const ModuleRange& image) {
    ModuleRange code;
    if (image.pBase == nullptr) return code;
    const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.pBase);
    const IMAGE_NT_HEADERS* pNt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(image.pBase + pDos->e_lfanew);
    // Narrower than the whole image, so that a pointer to the plug-in's data lying on a stack is
    // not taken for a return address.
    code.pBase = image.pBase + pNt->OptionalHeader.BaseOfCode;
    code.size = pNt->OptionalHeader.SizeOfCode;
    return code;
}

// THREAD_BASIC_INFORMATION of NtQueryInformationThread (class 0): where the thread's TEB is.
struct ThreadBasics {
    // The system fills this structure, so the order and sizes of the fields must stay as they are,
    // though only pTeb is read.
    LONG exitStatus;
    void* pTeb;
    void* clientId[2];
    ULONG_PTR affinityMask;
    LONG priority;
    LONG basePriority;
};
const ULONG kThreadBasicInformation = 0;

// The innermost value on a thread's stack, from its stack pointer up to the stack's base,
// that lies in code: a return address of a call still running there. Null for none. The
// thread is suspended meanwhile; nothing here takes a lock it may hold.
const void* CodeOnStack(DWORD threadId, const ModuleRange& code) {
    static QueryThread pQuery = reinterpret_cast<QueryThread>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
    OwnedHandle thread(OpenThread(
        THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, threadId));
    ThreadBasics basics = {};
    if (!thread || pQuery == nullptr ||
        pQuery(thread.Get(), kThreadBasicInformation, &basics, sizeof basics, nullptr) != 0 ||
        basics.pTeb == nullptr) {
        return nullptr;
    }
    // The TEB begins with an NT_TIB. Stacks grow downwards, so StackBase is the high end, where
    // the scan has to stop.
    uintptr_t top = reinterpret_cast<uintptr_t>(static_cast<NT_TIB*>(basics.pTeb)->StackBase);
    // Nothing may allocate from here until ResumeThread: the suspended thread could hold the heap
    // lock, and waiting for it would never end. That is why a bare pointer is returned and the
    // caller makes the text from it afterwards.
    if (SuspendThread(thread.Get()) == static_cast<DWORD>(-1)) return nullptr;
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    const void* pFound = nullptr;
    if (GetThreadContext(thread.Get(), &context)) {
#ifdef _WIN64
        uintptr_t at = static_cast<uintptr_t>(context.Rsp);
#else
        uintptr_t at = static_cast<uintptr_t>(context.Esp);
#endif
        // Rounds down to a multiple of the pointer size, for instance 0x1003 to 0x1000. The scan
        // then climbs from the newest frames to the oldest, so the first hit is the innermost.
        at &= ~static_cast<uintptr_t>(sizeof(void*) - 1);
        for (; pFound == nullptr && at != 0 && at + sizeof(void*) <= top; at += sizeof(void*)) {
            const void* pValue = *reinterpret_cast<const void* const*>(at);
            if (code.Contains(pValue)) pFound = pValue;
        }
    }
    ResumeThread(thread.Get());
    return pFound;
}

}  // namespace

ThreadStarts SortThreadStarts(const std::vector<const void*>& starts, const ModuleRange& range,
                              const std::string& fileName) {
    ThreadStarts sorted;
    for (const void* pStart : starts) {
        // An unknown start is counted apart from the rest, because it can be neither put down to
        // the plug-in nor ruled out.
        if (pStart == nullptr) {
            ++sorted.unknown;
            continue;
        }
        if (!range.Contains(pStart)) continue;
        sorted.inRange.push_back(OffsetText(fileName, range, pStart));
    }
    return sorted;
}

ThreadStarts ThreadsStartedIn(const ModuleRange& range, const std::string& fileName,
                              const std::vector<StartedThread>& started) {
    std::vector<const void*> starts;
    std::vector<std::string> onStack;
    std::vector<std::string> startedBy;
    ModuleRange code = CodeRangeOf(range);
    // The program's own threads (its watches) are never the plug-in's, and are left running.
    ModuleRange program = RangeOf(GetModuleHandleW(nullptr));
    OwnedFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    // Without a list no thread can be ruled out.
    if (!snapshot) return SortThreadStarts({nullptr}, range, fileName);
    THREADENTRY32 entry = {};
    // Thread32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more;
         more = Thread32Next(snapshot.Get(), &entry)) {
        // The snapshot holds the threads of the whole system, whatever process id was passed, so
        // this process's own are picked out here.
        if (entry.th32OwnerProcessID != GetCurrentProcessId() ||
            entry.th32ThreadID == GetCurrentThreadId())
            continue;
        const void* pStart = nullptr;
        if (!StartOf(entry.th32ThreadID, pStart)) continue;
        starts.push_back(pStart);
        // These are settled by the start address alone: SortThreadStarts below counts the unknown
        // ones and lists those in range. Leaving them here keeps one thread from appearing in two
        // lists.
        if (pStart == nullptr || range.Contains(pStart) || program.Contains(pStart)) continue;
        // Started elsewhere, whatever runtime started it: the plug-in's while its code runs.
        const void* pCode = CodeOnStack(entry.th32ThreadID, code);
        if (pCode != nullptr) {
            onStack.push_back(OffsetText(fileName, range, pCode));
            continue;
        }
        // Reached only when the stack showed no code of the plug-in; the break gives a thread one
        // line even if its id was recorded twice.
        for (const StartedThread& thread : started) {
            if (thread.id != entry.th32ThreadID) continue;
            startedBy.push_back(fileName + " through " + thread.through);
            break;
        }
    }
    ThreadStarts sorted = SortThreadStarts(starts, range, fileName);
    sorted.onStack = onStack;
    sorted.startedBy = startedBy;
    return sorted;
}

std::string LingeringThreadsProblem(const std::vector<std::string>& starts,
                                    const std::vector<std::string>& onStack,
                                    const std::vector<std::string>& startedBy) {
    // One thread of each kind, at A, B and C, gives "3 threads of the plug-in still ran after
    // NP_Shutdown returned, started at A, with B on the stack, started by C; the DLL was left
    // loaded".
    size_t threads = starts.size() + onStack.size() + startedBy.size();
    if (threads == 0) return std::string();
    auto join = [](const std::vector<std::string>& places) {
        std::string list;
        for (const std::string& place : places) list += (list.empty() ? "" : ", ") + place;
        return list;
    };
    std::string where;
    if (!starts.empty()) where = "started at " + join(starts);
    if (!onStack.empty())
        where += (where.empty() ? "with " : ", with ") + join(onStack) + " on the stack";
    if (!startedBy.empty())
        where += (where.empty() ? "started by " : ", started by ") + join(startedBy);
    return std::to_string(threads) + (threads == 1 ? " thread" : " threads") +
           " of the plug-in still ran after NP_Shutdown returned, " + where +
           "; the DLL was left loaded";
}

void RememberUnloadedPlugin(const ModuleRange& range) {
    // The count only grows and slots are not used again: the first eight calls get 0 to 7, and
    // later ones return without storing anything.
    LONG slot = InterlockedIncrement(&gUnloadedCount) - 1;
    if (slot >= kUnloadedSlots || range.pBase == nullptr) return;
    // The size goes in before the base, so that a filter running in between sees a null base and
    // passes over the slot, and does not pair a base with size 0.
    gUnloadedSize[slot] = range.size;
    InterlockedExchangePointer(&gUnloadedBase[slot], const_cast<char*>(range.pBase));
}

std::string FaultCause(const EXCEPTION_RECORD& record) {
    // For an access violation the first parameter is 0 for a read and 1 for a write, and the
    // second is the address touched, not that of the instruction.
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2 &&
        IsPastAGuardedTable(reinterpret_cast<const void*>(record.ExceptionInformation[1]))) {
        return record.ExceptionInformation[0] == 0 ? kReadPast : kWrotePast;
    }
    for (int i = 0; i < kUnloadedSlots; ++i) {
        ModuleRange range;
        range.pBase = static_cast<const char*>(gUnloadedBase[i]);
        range.size = gUnloadedSize[i];
        // Here the address of the instruction counts, since the thread was running code where the
        // DLL used to be.
        if (range.Contains(record.ExceptionAddress)) return kRanAfterUnload;
    }
    return std::string();
}

void RememberLoadedPlugin(const ModuleRange& range) {
    // An empty range makes the filter forget the plug-in, as a null base contains no address.
    gLoadedSize = range.size;
    gLoadedBase = range.pBase;
}

std::string PluginThreadFaultCause(const EXCEPTION_RECORD& record) {
    ModuleRange loaded;
    loaded.pBase = gLoadedBase;
    loaded.size = gLoadedSize;
    const void* pStart = nullptr;
    // Either sign is enough. The start address covers a plug-in thread that faults inside a system
    // library, and the fault's address covers plug-in code on a thread that a runtime started.
    bool started = StartOf(GetCurrentThreadId(), pStart) && loaded.Contains(pStart);
    return started || loaded.Contains(record.ExceptionAddress) ? kCrashedInItsThread
                                                               : std::string();
}

UINT ExitCodeForFault(const EXCEPTION_RECORD& record) {
    std::string cause = FaultCause(record);
    // Compared by text, so a new cause needs a line here, a code of its own and a case in
    // FaultCauseOfExitCode.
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
    // An ordinary fault code such as 0xC0000005, an access violation, ends here and names no
    // cause.
    default:
        return std::string();
    }
}
