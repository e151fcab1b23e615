// A plug-in that gets one thing wrong on purpose, so that the tests can see testhost give
// each of its verdicts. One source for all of them: TESSAVOK_MISBEHAVIOUR names the row of
// kBehaviours that a build follows. Everything a row does not change is done as the dialog
// test does it, with the dialog test's own dialog procedures, templates and log.
#include <process.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogtest/AutoClickDialog.h"
#include "dialogtest/DialogIds.h"
#include "dialogtest/EventLog.h"
#include "dialogtest/FirstDialog.h"
#include "entry/ModuleHandle.h"
#include "npfunctions.h"

namespace {

enum class Owner {
    Foreground,  // the window that had the foreground when the call arrived, as designed
    OwnWindow,   // a window of the plug-in's own instead
};

// What a row does that the columns before it do not cover, one twist per row.
enum class Twist {
    None,
    MessageBoxFirst,     // a message box of the system where dialog 102 belongs
    ThreadOutlivesDll,   // NP_Shutdown leaves a thread of the DLL's running
    PrintsAfterDestroy,  // NPP_Destroy starts a thread that prints a little later
    OverrunsEntryTable,  // NP_GetEntryPoints writes 64 KiB past the table it was given
    InitializeFails,     // NP_Initialize answers an error
    SlowDllMain,         // DllMain sleeps 10 s as the library loads
    QuickScript,         // TestDlg returns true at once, with no dialog
    // Rules of the browser interface broken on purpose.
    MisuseCalls,        // NPP_New makes every call a strict browser refuses (MakeMisuseCalls)
    MisuseNullString,   // TestDlg answers a string variant without characters but of length 10
    MisuseUnknownType,  // TestDlg answers a variant of a type the interface does not have
    OffThread,          // NPP_New calls the browser from a thread of its own, and asks it for an
                        // asynchronous call that reports the thread it ran on
    BadUtf8,  // TestDlg prints and answers bytes that are not UTF-8, with a NUL among them
    // Each dialog disables its owner again as it closes, after the system has enabled it
    // (Wine enables the owner in EndDialog even when the dialog found it disabled, so a
    // plug-in that disabled it only once DialogBox had returned would be seen enabled at the
    // close), and the owner stays disabled once the dialogs have gone.
    OwnerDisabledAtClose,
    SilentCallbacks,  // no banner at NP_Initialize and no trace line from any callback
    // TestDlg answers at once, with no dialog, a string naming the arguments it was given, and
    // the object has a property "value" that keeps what is written to it: what the page's
    // script passes is seen arriving.
    ScriptValues,
    // The banner and the trace lines printed through another C runtime (msvcr120.dll), whose
    // standard output is in text mode: each line ends in CR LF, the banner printed as "====\n".
    TextModeTrace,
    // NPP_New calls NPN_SetException on an object the browser never made, NPN_ReleaseObject
    // with NULL and NPN_CreateObject with a NULL class.
    MisuseObjects,
    StaticScriptable,  // NPP_GetValue answers a static object that no NPN_CreateObject made
    // NPP_New makes an object with NPN_CreateObject and takes the window object with
    // NPN_GetValue, and releases neither.
    LeaksObjects,
    // TestDlg, once the dialogs have closed, destroys the top-level window around the plug-in
    // window: the browser's.
    DestroysBrowserWindow,
    // NPP_SetWindow makes a child of the plug-in window whose WM_DESTROY calls PostQuitMessage,
    // and NPP_Destroy destroys it: WM_QUIT on the thread that called.
    PostsQuit,
    // NPP_New makes a hidden top-level window of the plug-in's own class, which nothing
    // destroys: still there after NP_Shutdown.
    WindowOutlivesShutdown,
    // NPP_New starts a timer-queue timer of the DLL's, firing every 10 ms, that nothing
    // deletes: it fires where the DLL was once it is unloaded.
    TimerOutlivesDll,
    // NP_Shutdown leaves a thread running that the C runtime's _beginthreadex started: it
    // starts in the runtime and waits in the DLL's code.
    RuntimeThreadOutlivesDll,
    AsyncInCall,     // TestDlg asks for an asynchronous call and returns true at once
    AllocationLoop,  // TestDlg first makes 6 million NPN_MemAlloc/NPN_MemFree pairs
    // NP_Shutdown starts a thread that, once the plug-in window is gone, calls NPN_MemAlloc
    // without pause for as long as the process lives: into a browser that is gone, at the end.
    AllocatesAfterClose,
    RepeatedMisuse,  // TestDlg first calls NPN_GetStringIdentifier(NULL) 400,000 times
    LongNameMisuse,  // TestDlg first invokes an object no browser made, by a 3 MB name
    // TestDlg first starts 150 threads, all alive at once, that each call NPN_UserAgent once:
    // 150 other threads, each its own kind of misuse.
    ManyThreadsMisuse,
    // TestDlg first shows a popup of the plug-in's own class, modal to the foreground window,
    // which closes itself half a second later; then the dialog test.
    ModalPopupFirst,
    // A "please wait" window of the plug-in's own class shown beside dialog 102 for as long as
    // that dialog is open.
    PleaseWaitBesideDialog,
    // NPP_New starts a timer-queue timer of the DLL's, due in a minute and every minute after,
    // that nothing deletes: it would fire long after the unload.
    TimerNeverDeleted,
    // NP_Shutdown starts a thread with _beginthreadex whose start routine is the system's
    // Sleep, for ever: it starts in the C runtime and waits in the system, with no frame of
    // the DLL's on its stack.
    RuntimeThreadWaitsOutside,
    ExitsInCall,   // TestDlg calls exit(0), as an error path of a plug-in might
    ClosesStdout,  // NP_Shutdown closes the C runtime's standard output with fclose
    // NP_Initialize makes the plug-in's own folder the process's current directory.
    ChangesDirectory,
    // NP_Initialize installs a crash reporter of its own with SetUnhandledExceptionFilter,
    // which ends the process with exit code 5; TestDlg then faults.
    CrashReporter,
    // TestDlg starts a worker that takes the C runtime heap's lock, as malloc does, and is
    // stopped there by TerminateThread; then TestDlg calls malloc: the heap is wedged for good.
    WedgesHeap,
    WorkerFaults,  // TestDlg starts a worker that faults, and waits for it
    // TestDlg writes bytes of no format into every pipe handle of its process but the
    // standard ones: whatever the browser talks over.
    WritesIntoPipes,
    // TestDlg rewinds its standard output to the start, cuts it there and writes a line of its
    // own: whatever held the lines written before loses them, unless it is a pipe.
    RewritesStdout,
};

struct Behaviour {
    const char* name;
    bool faultInScript;     // TestDlg writes where nothing is mapped (an access violation)
    bool blockInScript;     // TestDlg blocks its thread for ever without dispatching
    NPError newResult;      // what NPP_New answers
    bool ownerLeftEnabled;  // each dialog enables its owner again as it opens
    Owner owner;
    bool injectsClick;  // dialog 103 clicks its owner one second after it opens
    int marker;         // logged between the dialogs
    Twist twist = Twist::None;
    // Rows that need none of these leave them out.
    size_t printsBytes = 0;     // TestDlg first writes this much to stdout in one call
    size_t statusBytes = 0;     // TestDlg first calls NPN_Status with a text this long
    size_t exceptionBytes = 0;  // TestDlg first calls NPN_SetException with a text this long
};

const int kMarker = 9999;
const size_t kMB = 1000 * 1000;

constexpr Behaviour kBehaviours[] = {
    // name, fault, block, NPP_New, enabled, owner, click, marker, twist, then the sizes of
    // what TestDlg prints, and of its NPN_Status and NPN_SetException texts
    {"script-fault", true, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::None},
    {"script-blocks", false, true, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::None},
    {"new-fails", false, false, NPERR_OUT_OF_MEMORY_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::None},
    {"owner-left-enabled", false, false, NPERR_NO_ERROR, true, Owner::Foreground, true, kMarker,
     Twist::None},
    {"foreign-owner", false, false, NPERR_NO_ERROR, false, Owner::OwnWindow, true, kMarker,
     Twist::None},
    {"no-click", false, false, NPERR_NO_ERROR, false, Owner::Foreground, false, kMarker,
     Twist::None},
    {"wrong-log", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, 8888, Twist::None},
    {"message-box", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::MessageBoxFirst},
    {"thread-outlives-dll", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::ThreadOutlivesDll},
    {"prints-after-destroy", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::PrintsAfterDestroy},
    {"overruns-entry-table", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::OverrunsEntryTable},
    {"initialize-fails", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::InitializeFails},
    {"slow-dllmain", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::SlowDllMain},
    {"quick-script", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::QuickScript},
    {"misuse-calls", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::MisuseCalls},
    {"misuse-null-string", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::MisuseNullString},
    {"misuse-unknown-type", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::MisuseUnknownType},
    {"off-thread", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::OffThread},
    {"bad-utf8", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::BadUtf8},
    {"prints-50mb", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::None, 50 * kMB},
    {"prints-140mb", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::None, 140 * kMB},
    {"status-20mb", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::None, 0, 20 * kMB},
    {"exception-20mb", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::None, 0, 0, 20 * kMB},
    {"owner-left-disabled", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::OwnerDisabledAtClose},
    {"silent-callbacks", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::SilentCallbacks},
    {"script-values", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::ScriptValues},
    {"text-mode-trace", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::TextModeTrace},
    {"misuse-objects", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::MisuseObjects},
    {"static-scriptable", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::StaticScriptable},
    {"leaks-objects", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::LeaksObjects},
    {"destroys-browser-window", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true,
     kMarker, Twist::DestroysBrowserWindow},
    {"posts-quit", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::PostsQuit},
    {"window-outlives-shutdown", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true,
     kMarker, Twist::WindowOutlivesShutdown},
    {"timer-outlives-dll", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::TimerOutlivesDll},
    {"runtime-thread-outlives-dll", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true,
     kMarker, Twist::RuntimeThreadOutlivesDll},
    {"async-in-call", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::AsyncInCall},
    {"allocation-loop", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::AllocationLoop},
    {"allocates-after-close", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::AllocatesAfterClose},
    {"misuse-400k", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::RepeatedMisuse},
    {"misuse-3mb-name", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::LongNameMisuse},
    {"misuse-150-threads", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::ManyThreadsMisuse},
    {"modal-popup", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::ModalPopupFirst},
    {"please-wait", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::PleaseWaitBesideDialog},
    {"timer-never-deleted", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::TimerNeverDeleted},
    {"runtime-thread-waits-outside", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true,
     kMarker, Twist::RuntimeThreadWaitsOutside},
    {"exits-in-call", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::ExitsInCall},
    {"closes-stdout", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::ClosesStdout},
    {"changes-directory", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::ChangesDirectory},
    {"crash-reporter", true, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::CrashReporter},
    {"wedges-heap", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::WedgesHeap},
    {"worker-faults", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::WorkerFaults},
    {"writes-into-pipes", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::WritesIntoPipes},
    {"rewrites-stdout", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     Twist::RewritesStdout},
};

constexpr bool SameName(const char* a, const char* b) {
    return *a == *b && (*a == '\0' || SameName(a + 1, b + 1));
}

constexpr int BehaviourIndex(const char* name, int index = 0) {
    return index == static_cast<int>(sizeof kBehaviours / sizeof kBehaviours[0]) ? -1
           : SameName(kBehaviours[index].name, name)                             ? index
                                                     : BehaviourIndex(name, index + 1);
}

constexpr int kIndex = BehaviourIndex(TESSAVOK_MISBEHAVIOUR);
static_assert(kIndex >= 0, "TESSAVOK_MISBEHAVIOUR is not the name of a row of kBehaviours");
constexpr const Behaviour& kBehaviour = kBehaviours[kIndex];

const char kOwnWindowClass[] = "MisbehavingOwner";
const char kMethod[] = "TestDlg";

NPNetscapeFuncs gBrowser = {};
NPP gInstance = nullptr;
HWND gPluginWindow = nullptr;  // from NPP_SetWindow

// Lines of 100 bytes, the last one cut where the count ends.
std::string LongText(size_t bytes) {
    std::string text(bytes, 'm');
    for (size_t i = 99; i < bytes; i += 100) text[i] = '\n';
    return text;
}

void InvokeByLongName(NPP npp);
void CallFromManyThreads();

const int kAllocationPairs = 6 * 1000 * 1000;
const int kRepeatedMisuse = 400 * 1000;

// What TestDlg does before the dialog test: one call each, however long its text, or very
// many small ones.
void FloodTheBrowser(NPObject* pObject) {
    if (kBehaviour.twist == Twist::AllocationLoop) {
        for (int i = 0; i < kAllocationPairs; ++i) gBrowser.memfree(gBrowser.memalloc(16));
    }
    if (kBehaviour.twist == Twist::RepeatedMisuse) {
        for (int i = 0; i < kRepeatedMisuse; ++i) gBrowser.getstringidentifier(nullptr);
    }
    if (kBehaviour.twist == Twist::LongNameMisuse) InvokeByLongName(gInstance);
    if (kBehaviour.twist == Twist::ManyThreadsMisuse) CallFromManyThreads();
    if (kBehaviour.printsBytes != 0) {
        std::string text = LongText(kBehaviour.printsBytes);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    if (kBehaviour.statusBytes != 0)
        gBrowser.status(gInstance, LongText(kBehaviour.statusBytes).c_str());
    if (kBehaviour.exceptionBytes != 0)
        gBrowser.setexception(pObject, LongText(kBehaviour.exceptionBytes).c_str());
}

// The dialog test's procedures, changed only where the behaviour says so.
template <DLGPROC Designed>
INT_PTR CALLBACK ChangedDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGING && kBehaviour.twist == Twist::OwnerDisabledAtClose &&
        (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW)) {
        EnableWindow(GetWindow(hDlg, GW_OWNER), FALSE);
    }
    if (message == WM_INITDIALOG) {
        if (kBehaviour.ownerLeftEnabled) EnableWindow(GetWindow(hDlg, GW_OWNER), TRUE);
        // The auto-click dialog starts its click timer here; without it, it never clicks.
        if (Designed == AutoClickDlgProc && !kBehaviour.injectsClick) return TRUE;
    }
    return Designed(hDlg, message, wParam, lParam);
}

LRESULT CALLBACK QuitsWhenDestroyed(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A window of a class of the plug-in's own, registered on first use.
struct OwnWindow {
    const char* className;
    WNDPROC procedure;
    const char* title;
    DWORD exStyle;
    DWORD style;
    RECT place;  // left, top, width, height
};

HWND MakeWindow(const OwnWindow& window, HWND hParent) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = window.procedure;
    windowClass.hInstance = gModuleHandle;
    windowClass.lpszClassName = window.className;
    RegisterClassA(&windowClass);
    return CreateWindowExA(window.exStyle, window.className, window.title, window.style,
                           window.place.left, window.place.top, window.place.right,
                           window.place.bottom, hParent, nullptr, gModuleHandle, nullptr);
}

HWND gQuittingChild = nullptr;

void MakeQuittingChild(HWND hParent) {
    if (gQuittingChild != nullptr || hParent == nullptr) return;
    gQuittingChild = MakeWindow(
        {"MisbehavingQuitter", QuitsWhenDestroyed, "", 0, WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}},
        hParent);
}

void MakeWindowLeftOpen() {
    MakeWindow({"MisbehavingLeftOpen", DefWindowProcA, "left open", 0, WS_POPUP, {0, 0, 100, 100}},
               nullptr);
}

HWND MakeOwnWindow() {
    return MakeWindow({kOwnWindowClass,
                       DefWindowProcA,
                       "not the browser",
                       WS_EX_NOACTIVATE,
                       WS_POPUP | WS_VISIBLE,
                       {0, 0, 200, 100}},
                      nullptr);
}

const UINT_PTR kCloseTimer = 1;

LRESULT CALLBACK ClosesItself(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) SetTimer(hwnd, kCloseTimer, 500, nullptr);
    if (message == WM_TIMER && wParam == kCloseTimer) {
        KillTimer(hwnd, kCloseTimer);
        DestroyWindow(hwnd);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A modal loop of the plug-in's own around its popup, with the owner disabled meanwhile.
void RunModalPopup(HWND hOwner) {
    HWND hPopup = MakeWindow({"MisbehavingPopup",
                              ClosesItself,
                              "one moment",
                              0,
                              WS_POPUP | WS_CAPTION | WS_VISIBLE,
                              {40, 40, 200, 100}},
                             hOwner);
    if (hPopup == nullptr) return;
    if (hOwner != nullptr) EnableWindow(hOwner, FALSE);
    MSG msg;
    while (IsWindow(hPopup) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (hOwner != nullptr) EnableWindow(hOwner, TRUE);
}

HWND ShowPleaseWait(HWND hOwner) {
    return MakeWindow({"MisbehavingPleaseWait",
                       DefWindowProcA,
                       "please wait",
                       WS_EX_NOACTIVATE,
                       WS_POPUP | WS_VISIBLE,
                       {0, 0, 160, 40}},
                      hOwner);
}

// A thread of the DLL's own that never ends: it outlives NP_Shutdown, and the DLL if the
// browser unloads it.
DWORD WINAPI RunsForEver(LPVOID) {
    for (;;) Sleep(50);
}

// Prints a moment after NPP_Destroy returned, when the instance and maybe the DLL are gone.
DWORD WINAPI PrintsLate(LPVOID) {
    Sleep(1000);
    std::printf("a line after NPP_Destroy\n");
    std::fflush(stdout);
    return 0;
}

unsigned __stdcall RunsForEverFromTheRuntime(void*) {
    for (;;) Sleep(50);
}

void StartRuntimeThread(unsigned(__stdcall* pRoutine)(void*), void* pArgument) {
    uintptr_t hThread = _beginthreadex(nullptr, 0, pRoutine, pArgument, 0, nullptr);
    if (hThread != 0) CloseHandle(reinterpret_cast<HANDLE>(hThread));
}

// Sleep takes one argument the way a start routine does, and never returns with INFINITE.
void StartThreadSleepingInTheSystem() {
    using Routine = unsigned(__stdcall*)(void*);
    Routine pSleep = reinterpret_cast<Routine>(reinterpret_cast<void (*)()>(&Sleep));
    StartRuntimeThread(pSleep, reinterpret_cast<void*>(static_cast<uintptr_t>(INFINITE)));
}

VOID CALLBACK Ticks(PVOID, BOOLEAN) {}

void StartTimerNeverDeleted(DWORD everyMs) {
    HANDLE hTimer = nullptr;
    CreateTimerQueueTimer(&hTimer, nullptr, Ticks, nullptr, everyMs, everyMs, WT_EXECUTEDEFAULT);
}

void StartThread(LPTHREAD_START_ROUTINE pRoutine) {
    HANDLE hThread = CreateThread(nullptr, 0, pRoutine, nullptr, 0, nullptr);
    if (hThread != nullptr) CloseHandle(hThread);
}

LONG WINAPI ReportTheCrash(EXCEPTION_POINTERS*) {
    TerminateProcess(GetCurrentProcess(), 5);
    return EXCEPTION_EXECUTE_HANDLER;
}

void MakeOwnFolderCurrent() {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(gModuleHandle, path, MAX_PATH);
    while (length > 0 && path[length - 1] != L'\\' && path[length - 1] != L'/') --length;
    path[length] = L'\0';
    SetCurrentDirectoryW(path);
}

DWORD WINAPI HoldsTheHeapLock(LPVOID pHeld) {
    HeapLock(reinterpret_cast<HANDLE>(_get_heap_handle()));
    SetEvent(static_cast<HANDLE>(pHeld));
    Sleep(INFINITE);
    return 0;
}

void WedgeTheHeap() {
    HANDLE hHeld = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hWorker = CreateThread(nullptr, 0, HoldsTheHeapLock, hHeld, 0, nullptr);
    WaitForSingleObject(hHeld, INFINITE);
    TerminateThread(hWorker, 0);
    WaitForSingleObject(hWorker, INFINITE);
    void* volatile pBlock = std::malloc(64);
    std::free(pBlock);
}

DWORD WINAPI Faults(LPVOID) {
    // As RunDialogTest's fault: a reserved page that was never committed.
    int* volatile pNowhere =
        static_cast<int*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS));
    *pNowhere = 1;
    return 0;
}

void WaitForAFaultingWorker() {
    HANDLE hWorker = CreateThread(nullptr, 0, Faults, nullptr, 0, nullptr);
    WaitForSingleObject(hWorker, INFINITE);
    CloseHandle(hWorker);
}

void WriteIntoPipes() {
    const char kNoFormat[] = "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF not an event";
    for (uintptr_t value = 4; value < 0x4000; value += 4) {
        HANDLE handle = reinterpret_cast<HANDLE>(value);
        if (handle == GetStdHandle(STD_INPUT_HANDLE) || handle == GetStdHandle(STD_OUTPUT_HANDLE) ||
            handle == GetStdHandle(STD_ERROR_HANDLE) || GetFileType(handle) != FILE_TYPE_PIPE)
            continue;
        DWORD wrote = 0;
        WriteFile(handle, kNoFormat, sizeof kNoFormat - 1, &wrote, nullptr);
    }
}

void RunDialogTest() {
    if (kBehaviour.twist == Twist::QuickScript) return;
    if (kBehaviour.twist == Twist::WritesIntoPipes) WriteIntoPipes();
    if (kBehaviour.twist == Twist::WorkerFaults) WaitForAFaultingWorker();
    if (kBehaviour.twist == Twist::ExitsInCall) std::exit(0);
    if (kBehaviour.twist == Twist::RewritesStdout) {
        std::fflush(stdout);
        HANDLE hOut = GetStdHandle(STD_OUTPUT_HANDLE);
        SetFilePointer(hOut, 0, nullptr, FILE_BEGIN);
        SetEndOfFile(hOut);
        std::printf("FORGED LINE\n");
        std::fflush(stdout);
    }
    if (kBehaviour.twist == Twist::WedgesHeap) WedgeTheHeap();
    if (kBehaviour.faultInScript) {
        // Not address 0: 32-bit Wine may keep the first page mapped. A reserved page that
        // was never committed faults on every system.
        int* volatile pNowhere =
            static_cast<int*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS));
        *pNowhere = 1;
    }
    if (kBehaviour.blockInScript) Sleep(INFINITE);

    HWND hOwnWindow = kBehaviour.owner == Owner::OwnWindow ? MakeOwnWindow() : nullptr;
    HWND hOwner = hOwnWindow != nullptr ? hOwnWindow : GetForegroundWindow();
    if (kBehaviour.twist == Twist::ModalPopupFirst) RunModalPopup(hOwner);
    HWND hPleaseWait =
        kBehaviour.twist == Twist::PleaseWaitBesideDialog ? ShowPleaseWait(hOwner) : nullptr;
    if (kBehaviour.twist == Twist::MessageBoxFirst) {
        // Titled and buttoned like dialog 102, but not made from its template.
        MessageBoxA(hOwner, "not the plug-in's dialog", "Dialog", MB_OKCANCEL);
    } else {
        DialogBoxParamA(gModuleHandle, MAKEINTRESOURCEA(IDD_FIRST_DIALOG), hOwner,
                        ChangedDlgProc<FirstDlgProc>, 0);
    }
    if (hPleaseWait != nullptr) DestroyWindow(hPleaseWait);
    LogValue(kBehaviour.marker);
    Sleep(1000);
    INT_PTR result = DialogBoxParamA(gModuleHandle, MAKEINTRESOURCEA(IDD_AUTOCLICK_DIALOG), hOwner,
                                     ChangedDlgProc<AutoClickDlgProc>, 0);
    LogValue(static_cast<int>(result));
    if (hOwnWindow != nullptr) DestroyWindow(hOwnWindow);
}

// An object and an identifier the browser never made; a browser that calls into the object
// faults here.
bool ForeignInvoke(NPObject*, NPIdentifier, const NPVariant*, uint32_t, NPVariant*) {
    int* volatile pNowhere =
        static_cast<int*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS));
    *pNowhere = 1;
    return false;
}

NPClass gForeignClass = {NP_CLASS_STRUCT_VERSION,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr,
                         ForeignInvoke,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr,
                         nullptr};
NPObject gForeignObject = {&gForeignClass, 1};
int gForeignIdentifier = 0;

void InvokeByLongName(NPP npp) {
    NPVariant result;
    std::string name(3 * kMB, 'n');
    gBrowser.invoke(npp, &gForeignObject, gBrowser.getstringidentifier(name.c_str()), nullptr, 0,
                    &result);
}

void MakeMisuseCalls(NPP npp) {
    gBrowser.getstringidentifier(nullptr);
    NPIdentifier foreign = &gForeignIdentifier;
    NPUTF8* pName = gBrowser.utf8fromidentifier(foreign);
    if (pName != nullptr) gBrowser.memfree(pName);
    gBrowser.retainobject(nullptr);
    NPVariant result;
    gBrowser.invoke(npp, &gForeignObject, gBrowser.getstringidentifier("anything"), nullptr, 0,
                    &result);
    gBrowser.getvalue(npp, NPNVWindowNPObject, nullptr);
    NPObject* pWindow = nullptr;
    if (gBrowser.getvalue(npp, NPNVWindowNPObject, &pWindow) != NPERR_NO_ERROR) return;
    NPVariant args[2];
    args[0].type = NPVariantType_String;
    args[0].value.stringValue.UTF8Characters = nullptr;
    args[0].value.stringValue.UTF8Length = 10;
    args[1].type = static_cast<NPVariantType>(99);
    args[1].value.intValue = 0;
    gBrowser.invoke(npp, pWindow, gBrowser.getstringidentifier("alert"), args, 2, &result);
    gBrowser.releaseobject(pWindow);
    // A name that is not UTF-8, for the report to show.
    gBrowser.invoke(npp, &gForeignObject, gBrowser.getstringidentifier("bad\xFF"), nullptr, 0,
                    &result);
}

// Rules about objects: an exception set on an object no browser made, a release of NULL,
// and an object of no class.
void MisuseObjects(NPP npp) {
    gBrowser.setexception(&gForeignObject, "on an object the browser never made");
    gBrowser.releaseobject(nullptr);
    NPObject* pObject = gBrowser.createobject(npp, nullptr);
    if (pObject != nullptr) gBrowser.releaseobject(pObject);
}

DWORD gMainThread = 0;

void ReportAsyncThread(void*) {
    std::printf(GetCurrentThreadId() == gMainThread ? "async call on the main thread\n"
                                                    : "async call on another thread\n");
}

DWORD WINAPI CallFromOtherThread(LPVOID pNpp) {
    NPP npp = static_cast<NPP>(pNpp);
    NPObject* pWindow = nullptr;
    if (gBrowser.getvalue(npp, NPNVWindowNPObject, &pWindow) == NPERR_NO_ERROR)
        gBrowser.releaseobject(pWindow);
    gBrowser.uagent(npp);
    gBrowser.getstringidentifier("fromAnotherThread");
    gBrowser.pluginthreadasynccall(npp, ReportAsyncThread, nullptr);
    return 0;
}

DWORD WINAPI AllocatesOnceTheWindowIsGone(LPVOID) {
    while (IsWindow(gPluginWindow)) Sleep(1);
    for (;;) gBrowser.memfree(gBrowser.memalloc(16));
}

const int kCallingThreads = 150;
LONG gThreadsThatCalled = 0;
HANDLE gCallersMayEnd = nullptr;

// Each stays until all have called, so that no two share a thread id.
DWORD WINAPI CallOnceAndWait(LPVOID) {
    gBrowser.uagent(gInstance);
    InterlockedIncrement(&gThreadsThatCalled);
    WaitForSingleObject(gCallersMayEnd, INFINITE);
    return 0;
}

void CallFromManyThreads() {
    gCallersMayEnd = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::vector<HANDLE> threads;
    for (int i = 0; i < kCallingThreads; ++i) {
        HANDLE hThread = CreateThread(nullptr, 0, CallOnceAndWait, nullptr, 0, nullptr);
        if (hThread != nullptr) threads.push_back(hThread);
    }
    while (InterlockedCompareExchange(&gThreadsThatCalled, 0, 0) <
           static_cast<LONG>(threads.size()))
        Sleep(1);
    SetEvent(gCallersMayEnd);
    for (HANDLE hThread : threads) {
        WaitForSingleObject(hThread, INFINITE);
        CloseHandle(hThread);
    }
    CloseHandle(gCallersMayEnd);
}

void CallOffThread(NPP npp) {
    gMainThread = GetCurrentThreadId();
    HANDLE hThread = CreateThread(nullptr, 0, CallFromOtherThread, npp, 0, nullptr);
    if (hThread == nullptr) return;
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
}

// Answers TestDlg without the dialogs, for the behaviours that misuse its result.
bool MisusedResult(NPVariant* result) {
    switch (kBehaviour.twist) {
    case Twist::MisuseNullString:
        result->type = NPVariantType_String;
        result->value.stringValue.UTF8Characters = nullptr;
        result->value.stringValue.UTF8Length = 10;
        return true;
    case Twist::AsyncInCall:
        gMainThread = GetCurrentThreadId();
        gBrowser.pluginthreadasynccall(gInstance, ReportAsyncThread, nullptr);
        BOOLEAN_TO_NPVARIANT(true, *result);
        return true;
    case Twist::MisuseUnknownType:
        result->type = static_cast<NPVariantType>(99);
        result->value.intValue = 0;
        return true;
    case Twist::BadUtf8: {
        static const char kBytes[] = "caf\xC3\xA9 \xFF\xFE\0end";
        std::fwrite("bytes: ", 1, 7, stdout);
        std::fwrite(kBytes, 1, sizeof kBytes - 1, stdout);
        std::fwrite("\n", 1, 1, stdout);
        std::fflush(stdout);
        NPUTF8* pCopy = static_cast<NPUTF8*>(gBrowser.memalloc(sizeof kBytes));
        if (pCopy == nullptr) return true;
        std::memcpy(pCopy, kBytes, sizeof kBytes);
        STRINGN_TO_NPVARIANT(pCopy, sizeof kBytes - 1, *result);
        return true;
    }
    default:
        return false;
    }
}

bool IsMethod(NPIdentifier name) {
    NPUTF8* pName = gBrowser.utf8fromidentifier(name);
    bool same = pName != nullptr && std::strcmp(pName, kMethod) == 0;
    if (pName != nullptr) gBrowser.memfree(pName);
    return same;
}

bool HasMethod(NPObject*, NPIdentifier name) {
    return IsMethod(name);
}

// A string variant of the browser's memory, as a result must be.
void SetString(const std::string& text, NPVariant* result) {
    NPUTF8* pCopy = static_cast<NPUTF8*>(gBrowser.memalloc(static_cast<uint32_t>(text.size() + 1)));
    if (pCopy == nullptr) return;
    std::memcpy(pCopy, text.c_str(), text.size() + 1);
    STRINGN_TO_NPVARIANT(pCopy, static_cast<uint32_t>(text.size()), *result);
}

std::string ValueText(const NPVariant& value) {
    char number[64];
    switch (value.type) {
    case NPVariantType_Void:
        return "void";
    case NPVariantType_Null:
        return "null";
    case NPVariantType_Bool:
        return value.value.boolValue ? "bool true" : "bool false";
    case NPVariantType_Int32:
        std::snprintf(number, sizeof number, "int32 %d", static_cast<int>(value.value.intValue));
        return number;
    case NPVariantType_Double:
        std::snprintf(number, sizeof number, "double %.17g", value.value.doubleValue);
        return number;
    case NPVariantType_String:
        return "string " + std::string(value.value.stringValue.UTF8Characters,
                                       value.value.stringValue.UTF8Length);
    default:
        return "other";
    }
}

// What was last written to the property "value", kept in the plug-in's own memory.
NPVariant gValue = {NPVariantType_Void, {}};
std::string gValueText;

bool IsValueProperty(NPIdentifier name) {
    if (kBehaviour.twist != Twist::ScriptValues) return false;
    NPUTF8* pName = gBrowser.utf8fromidentifier(name);
    bool same = pName != nullptr && std::strcmp(pName, "value") == 0;
    if (pName != nullptr) gBrowser.memfree(pName);
    return same;
}

bool HasProperty(NPObject*, NPIdentifier name) {
    return IsValueProperty(name);
}

bool GetProperty(NPObject*, NPIdentifier name, NPVariant* result) {
    if (!IsValueProperty(name)) return false;
    if (gValue.type == NPVariantType_String) {
        SetString(gValueText, result);
    } else {
        *result = gValue;
    }
    return true;
}

bool SetProperty(NPObject*, NPIdentifier name, const NPVariant* value) {
    if (!IsValueProperty(name)) return false;
    gValue = *value;
    if (value->type == NPVariantType_String) {
        gValueText.assign(value->value.stringValue.UTF8Characters,
                          value->value.stringValue.UTF8Length);
    }
    return true;
}

bool Invoke(NPObject* pObject, NPIdentifier name, const NPVariant* args, uint32_t argCount,
            NPVariant* result) {
    if (!IsMethod(name)) return false;
    if (kBehaviour.twist == Twist::ScriptValues) {
        std::string text = std::to_string(argCount) + " arguments";
        for (uint32_t i = 0; i < argCount; ++i) text += (i == 0 ? ": " : ", ") + ValueText(args[i]);
        SetString(text, result);
        return true;
    }
    if (MisusedResult(result)) return true;
    FloodTheBrowser(pObject);
    RunDialogTest();
    if (kBehaviour.twist == Twist::DestroysBrowserWindow)
        DestroyWindow(GetAncestor(gPluginWindow, GA_ROOT));
    return true;
}

NPClass gScriptClass = {NP_CLASS_STRUCT_VERSION,
                        nullptr,
                        nullptr,
                        nullptr,
                        HasMethod,
                        Invoke,
                        nullptr,
                        HasProperty,
                        GetProperty,
                        SetProperty,
                        nullptr,
                        nullptr,
                        nullptr};

// A scriptable object that the plug-in made itself, as a static, and hands over as if the
// browser had made it.
NPObject gStaticScriptable = {&gScriptClass, 1};

// Both references are kept for ever: the instance goes, the objects stay.
void LeakObjects(NPP npp) {
    gBrowser.createobject(npp, &gScriptClass);
    NPObject* pWindow = nullptr;
    gBrowser.getvalue(npp, NPNVWindowNPObject, &pWindow);
}

// Another C runtime's printf, loaded once the browser calls: its standard output starts then,
// from the process's standard output handle, in text mode.
void PrintInTextMode(const char* text) {
    using Printf = int(__cdecl*)(const char*, ...);
    using Fflush = int(__cdecl*)(FILE*);
    static HMODULE hRuntime = LoadLibraryA("msvcr120.dll");
    if (hRuntime == nullptr) {
        std::printf("msvcr120.dll did not load\n");
        return;
    }
    // GetProcAddress's generic pointer goes through void (*)() to the function's own type.
    Printf pPrintf =
        reinterpret_cast<Printf>(reinterpret_cast<void (*)()>(GetProcAddress(hRuntime, "printf")));
    Fflush pFflush =
        reinterpret_cast<Fflush>(reinterpret_cast<void (*)()>(GetProcAddress(hRuntime, "fflush")));
    if (pPrintf == nullptr || pFflush == nullptr) return;
    pPrintf("%s", text);
    pFflush(nullptr);  // every stream of that runtime, its standard output among them
}

// The banner and the callbacks' trace lines, as the dialog test prints them, first thing.
void Trace(const char* text) {
    if (kBehaviour.twist == Twist::SilentCallbacks) return;
    if (kBehaviour.twist == Twist::TextModeTrace) {
        std::string line = text;
        // The banner's source line for a text-mode runtime, which adds the carriage return.
        if (line == "============================\r\n") line = "============================\n";
        PrintInTextMode(line.c_str());
        return;
    }
    std::printf("%s", text);
}

NPError New(NPMIMEType, NPP npp, uint16_t, int16_t, char**, char**, NPSavedData*) {
    Trace("NPP_New...\n");
    if (npp == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    npp->pdata = nullptr;
    gInstance = npp;
    if (kBehaviour.twist == Twist::MisuseCalls) MakeMisuseCalls(npp);
    if (kBehaviour.twist == Twist::OffThread) CallOffThread(npp);
    if (kBehaviour.twist == Twist::MisuseObjects) MisuseObjects(npp);
    if (kBehaviour.twist == Twist::LeaksObjects) LeakObjects(npp);
    if (kBehaviour.twist == Twist::WindowOutlivesShutdown) MakeWindowLeftOpen();
    if (kBehaviour.twist == Twist::TimerOutlivesDll) StartTimerNeverDeleted(10);
    if (kBehaviour.twist == Twist::TimerNeverDeleted) StartTimerNeverDeleted(60 * 1000);
    return kBehaviour.newResult;
}

NPError Destroy(NPP npp, NPSavedData**) {
    Trace("NPP_Destroy...\n");
    if (npp == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    if (npp->pdata != nullptr) gBrowser.releaseobject(static_cast<NPObject*>(npp->pdata));
    npp->pdata = nullptr;
    if (kBehaviour.twist == Twist::PrintsAfterDestroy) StartThread(PrintsLate);
    if (gQuittingChild != nullptr) DestroyWindow(gQuittingChild);
    gQuittingChild = nullptr;
    return NPERR_NO_ERROR;
}

NPError SetWindow(NPP npp, NPWindow* pWindow) {
    Trace("NPP_SetWindow...\n");
    if (pWindow != nullptr) gPluginWindow = static_cast<HWND>(pWindow->window);
    if (kBehaviour.twist == Twist::PostsQuit) MakeQuittingChild(gPluginWindow);
    return npp == nullptr ? NPERR_INVALID_INSTANCE_ERROR : NPERR_NO_ERROR;
}

NPError GetValue(NPP npp, NPPVariable variable, void* pValue) {
    Trace(("NPP_GetValue(" + std::to_string(variable) + ")...\n").c_str());
    if (npp == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    if (variable != NPPVpluginScriptableNPObject) return NPERR_GENERIC_ERROR;
    if (kBehaviour.twist == Twist::StaticScriptable) {
        *static_cast<NPObject**>(pValue) = &gStaticScriptable;
        return NPERR_NO_ERROR;
    }
    if (npp->pdata == nullptr) npp->pdata = gBrowser.createobject(npp, &gScriptClass);
    NPObject* pObject = static_cast<NPObject*>(npp->pdata);
    if (pObject == nullptr) return NPERR_OUT_OF_MEMORY_ERROR;
    *static_cast<NPObject**>(pValue) = gBrowser.retainobject(pObject);
    return NPERR_NO_ERROR;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE hModule, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        gModuleHandle = hModule;
        if (kBehaviour.twist == Twist::SlowDllMain) Sleep(10000);
    }
    return TRUE;
}

extern "C" {

NPError OSCALL NP_GetEntryPoints(NPPluginFuncs* pFuncs) {
    if (pFuncs == nullptr) return NPERR_INVALID_FUNCTABLE_ERROR;
    pFuncs->version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
    pFuncs->newp = New;
    pFuncs->destroy = Destroy;
    pFuncs->setwindow = SetWindow;
    pFuncs->getvalue = GetValue;
    if (kBehaviour.twist == Twist::OverrunsEntryTable)
        std::memset(reinterpret_cast<char*>(pFuncs) + pFuncs->size, 0x5A, 64 * 1024);
    return NPERR_NO_ERROR;
}

NPError OSCALL NP_Initialize(NPNetscapeFuncs* pFuncs) {
    Trace("============================\r\n");
    if (pFuncs == nullptr) return NPERR_INVALID_FUNCTABLE_ERROR;
    gBrowser = *pFuncs;
    if (kBehaviour.twist == Twist::ChangesDirectory) MakeOwnFolderCurrent();
    if (kBehaviour.twist == Twist::CrashReporter) SetUnhandledExceptionFilter(ReportTheCrash);
    return kBehaviour.twist == Twist::InitializeFails ? NPERR_MODULE_LOAD_FAILED_ERROR
                                                      : NPERR_NO_ERROR;
}

NPError OSCALL NP_Shutdown(void) {
    if (kBehaviour.twist == Twist::ThreadOutlivesDll) StartThread(RunsForEver);
    if (kBehaviour.twist == Twist::RuntimeThreadOutlivesDll)
        StartRuntimeThread(RunsForEverFromTheRuntime, nullptr);
    if (kBehaviour.twist == Twist::RuntimeThreadWaitsOutside) StartThreadSleepingInTheSystem();
    if (kBehaviour.twist == Twist::AllocatesAfterClose) StartThread(AllocatesOnceTheWindowIsGone);
    if (kBehaviour.twist == Twist::ClosesStdout) std::fclose(stdout);
    return NPERR_NO_ERROR;
}

}  // extern "C"
