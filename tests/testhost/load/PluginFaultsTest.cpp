// What a fault shows by where it happened, and the plug-in's threads found by where they
// started: the evidence behind "wrote past the function table" and "still ran after
// NP_Shutdown".
#include <gtest/gtest.h>

#include <process.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "testhost/load/GuardedTable.h"
#include "testhost/base/Owned.h"
#include "testhost/load/PluginFaults.h"

namespace {

EXCEPTION_RECORD AccessAt(const void* address, bool write) {
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    record.NumberParameters = 2;
    record.ExceptionInformation[0] = write ? 1 : 0;
    record.ExceptionInformation[1] = reinterpret_cast<ULONG_PTR>(address);
    return record;
}

TEST(PluginFaultsTest, ATouchJustPastAGuardedTableIsNamedWhileTheTableIsOut) {
    const size_t kSize = 52;  // not a multiple of anything in particular
    const char* pPast = nullptr;
    {
        GuardedTable table(kSize);
        ASSERT_NE(nullptr, table.Get());
        char* pTable = static_cast<char*>(table.Get());
        pPast = pTable + kSize;
        struct {
            const char* name;
            const void* address;
            bool write;
            std::string cause;
        } const cases[] = {
            {"the first byte past, written", pPast, true,
             "the plug-in wrote past the function table it was given"},
            {"the first byte past, read", pPast, false,
             "the plug-in read past the function table it was given"},
            {"the table's last byte", pTable + kSize - 1, true, ""},
            {"far from any table", &kSize, true, ""},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.cause, FaultCause(AccessAt(c.address, c.write)));
        }
        // The whole table can be written; nothing past it can.
        pTable[0] = 1;
        pTable[kSize - 1] = 1;
        MEMORY_BASIC_INFORMATION info = {};
        ASSERT_NE(0u, VirtualQuery(pPast, &info, sizeof info));
        EXPECT_EQ(static_cast<DWORD>(PAGE_NOACCESS), info.Protect);
    }
    EXPECT_EQ("", FaultCause(AccessAt(pPast, true)));
}

TEST(PluginFaultsTest, TheCauseCrossesAsThePluginProcessExitCode) {
    GuardedTable table(16);
    const char* pPast = static_cast<const char*>(table.Get()) + 16;
    EXCEPTION_RECORD wrote = AccessAt(pPast, true);
    EXPECT_EQ("the plug-in wrote past the function table it was given",
              FaultCauseOfExitCode(ExitCodeForFault(wrote)));
    EXCEPTION_RECORD elsewhere = AccessAt(&table, true);
    EXPECT_EQ(static_cast<UINT>(EXCEPTION_ACCESS_VIOLATION), ExitCodeForFault(elsewhere));
    EXPECT_EQ("", FaultCauseOfExitCode(EXCEPTION_ACCESS_VIOLATION));
}

HANDLE gRunning = nullptr;  // the test's own events, for the thread to reach
HANDLE gRelease = nullptr;

DWORD WINAPI WaitsForRelease(LPVOID) {
    SetEvent(gRunning);
    WaitForSingleObject(gRelease, INFINITE);
    return 0;
}

TEST(PluginFaultsTest, ThreadsAreFoundByTheModuleTheyStartedIn) {
    ModuleRange own = RangeOf(GetModuleHandleW(nullptr));
    ASSERT_TRUE(own.Contains(reinterpret_cast<const void*>(&WaitsForRelease)));
    std::vector<std::string> before = ThreadsStartedIn(own, "self.exe").inRange;
    OwnedHandle running(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    OwnedHandle release(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    gRunning = running.Get();
    gRelease = release.Get();
    OwnedHandle thread(CreateThread(nullptr, 0, WaitsForRelease, nullptr, 0, nullptr));
    ASSERT_TRUE(thread);
    // Once it runs its start is known.
    WaitForSingleObject(gRunning, INFINITE);
    std::vector<std::string> during = ThreadsStartedIn(own, "self.exe").inRange;
    char offset[32];
    std::snprintf(
        offset, sizeof offset, "self.exe+0x%lX",
        static_cast<unsigned long>(reinterpret_cast<const char*>(&WaitsForRelease) - own.pBase));
    EXPECT_EQ(before.size() + 1, during.size());
    EXPECT_NE(during.end(), std::find(during.begin(), during.end(), std::string(offset)));
    // A module no thread started in.
    ModuleRange kernel = RangeOf(GetModuleHandleW(L"user32.dll"));
    EXPECT_TRUE(ThreadsStartedIn(kernel, "user32.dll").inRange.empty());
    SetEvent(gRelease);
    WaitForSingleObject(thread.Get(), INFINITE);
    thread.Reset();
    EXPECT_EQ(before.size(), ThreadsStartedIn(own, "self.exe").inRange.size());
}

unsigned __stdcall WaitsForReleaseFromTheRuntime(void*) {
    SetEvent(gRunning);
    WaitForSingleObject(gRelease, INFINITE);
    return 0;
}

// A thread that the C runtime started begins in the runtime, not in the module; while it runs
// the module's code, that code is on its stack, and it is the module's all the same.
TEST(PluginFaultsTest, ThreadsRunningTheModulesCodeAreFoundOnTheirStacks) {
    ModuleRange own = RangeOf(GetModuleHandleW(nullptr));
    ThreadStarts before = ThreadsStartedIn(own, "self.exe");
    OwnedHandle running(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    OwnedHandle release(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    gRunning = running.Get();
    gRelease = release.Get();
    OwnedHandle thread(reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, WaitsForReleaseFromTheRuntime, nullptr, 0, nullptr)));
    ASSERT_TRUE(thread);
    WaitForSingleObject(gRunning, INFINITE);
    ThreadStarts during = ThreadsStartedIn(own, "self.exe");
    EXPECT_EQ(before.inRange.size(), during.inRange.size());
    EXPECT_EQ(before.onStack.size() + 1, during.onStack.size());
    SetEvent(gRelease);
    WaitForSingleObject(thread.Get(), INFINITE);
    thread.Reset();
    EXPECT_EQ(before.onStack.size(), ThreadsStartedIn(own, "self.exe").onStack.size());
}

// A thread not yet running has no known start; it may be the plug-in's, so it is counted
// apart rather than put outside the plug-in.
TEST(PluginFaultsTest, AThreadWhoseStartIsNotYetKnownIsNotRuledOut) {
    char image[0x100];
    ModuleRange range;
    range.pBase = image;
    range.size = sizeof image;
    char elsewhere = 0;
    ThreadStarts sorted =
        SortThreadStarts({nullptr, image + 0x10, &elsewhere, nullptr}, range, "npX.dll");
    EXPECT_EQ(2, sorted.unknown);
    EXPECT_EQ(std::vector<std::string>{"npX.dll+0x10"}, sorted.inRange);
    EXPECT_EQ(0, SortThreadStarts({&elsewhere}, range, "npX.dll").unknown);
}

TEST(PluginFaultsTest, LingeringThreadsAreOneProblemLine) {
    EXPECT_EQ("", LingeringThreadsProblem({}));
    EXPECT_EQ(
        "1 thread of the plug-in still ran after NP_Shutdown returned, started at npX.dll+0x10; "
        "the DLL was left loaded",
        LingeringThreadsProblem({"npX.dll+0x10"}));
    EXPECT_EQ(
        "2 threads of the plug-in still ran after NP_Shutdown returned, started at "
        "npX.dll+0x10, npX.dll+0x20; the DLL was left loaded",
        LingeringThreadsProblem({"npX.dll+0x10", "npX.dll+0x20"}));
    // Threads that a C runtime started, found by the plug-in's code on their stacks.
    EXPECT_EQ(
        "1 thread of the plug-in still ran after NP_Shutdown returned, with npX.dll+0x30 on the "
        "stack; the DLL was left loaded",
        LingeringThreadsProblem({}, {"npX.dll+0x30"}));
    EXPECT_EQ(
        "2 threads of the plug-in still ran after NP_Shutdown returned, started at npX.dll+0x10, "
        "with npX.dll+0x30 on the stack; the DLL was left loaded",
        LingeringThreadsProblem({"npX.dll+0x10"}, {"npX.dll+0x30"}));
    // Threads that the plug-in's code started, known by that alone.
    EXPECT_EQ(
        "1 thread of the plug-in still ran after NP_Shutdown returned, started by npX.dll "
        "through _beginthreadex; the DLL was left loaded",
        LingeringThreadsProblem({}, {}, {"npX.dll through _beginthreadex"}));
    EXPECT_EQ(
        "3 threads of the plug-in still ran after NP_Shutdown returned, started at npX.dll+0x10, "
        "with npX.dll+0x30 on the stack, started by npX.dll through CreateThread; the DLL was "
        "left loaded",
        LingeringThreadsProblem({"npX.dll+0x10"}, {"npX.dll+0x30"},
                                {"npX.dll through CreateThread"}));
}

// A thread the program's own code starts, through its import table, is known by its id
// whatever it runs; the test program's table stands for the plug-in's.
DWORD WINAPI WaitsForTheEvent(LPVOID pEvent) {
    return WaitForSingleObject(static_cast<HANDLE>(pEvent), INFINITE);
}

// Not inlined: each start reads the import table afresh, as a call from another place would.
__attribute__((noinline)) HANDLE StartWaiter(HANDLE hEvent) {
    return CreateThread(nullptr, 0, WaitsForTheEvent, hEvent, 0, nullptr);
}

TEST(PluginFaultsTest, ThreadsStartedThroughTheImportTableAreKnown) {
    HMODULE hProgram = GetModuleHandleW(nullptr);
    OwnedHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(done.Valid());
    ThreadStartWatch watch;
    watch.Watch(hProgram);
    OwnedHandle thread(StartWaiter(done.Get()));
    watch.Restore();
    OwnedHandle unseen(StartWaiter(done.Get()));
    ASSERT_TRUE(thread.Valid() && unseen.Valid());
    std::vector<StartedThread> started = watch.Started();
    SetEvent(done.Get());
    WaitForSingleObject(thread.Get(), INFINITE);
    WaitForSingleObject(unseen.Get(), INFINITE);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].id, GetThreadId(thread.Get()));
    EXPECT_STREQ(started[0].through, "CreateThread");
}

TEST(PluginFaultsTest, CodeWhereAnUnloadedPluginLayIsItsThreadRunningOn) {
    static char fakeImage[64];
    ModuleRange range;
    range.pBase = fakeImage;
    range.size = sizeof fakeImage;
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    record.ExceptionAddress = fakeImage + 8;
    EXPECT_EQ("", FaultCause(record));
    RememberUnloadedPlugin(range);
    EXPECT_EQ("a thread of the plug-in ran after the DLL was unloaded", FaultCause(record));
    record.ExceptionAddress = fakeImage + sizeof fakeImage;
    EXPECT_EQ("", FaultCause(record));
}

}  // namespace
