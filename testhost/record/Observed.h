#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "dialogtest/DialogIds.h"
#include "testhost/record/WindowRecord.h"

// What the host saw during a run, as plain records: the calls, the dialogs and the injected
// clicks (watch/Observations.h writes them as the run goes).

// The host's own windows, so reports can name windows instead of printing handles.
struct HostWindows {
    HWND browser = nullptr;
    HWND plugin = nullptr;
    HWND desktop = nullptr;
};

struct CallRecord {
    int number = 0;  // 1, 2, ... in the order the calls began
    int outer = 0;   // the call this one ran inside, 0 for none
    std::string method;
    HWND foreground = nullptr;    // the foreground window as the call began
    std::string foregroundClass;  // its class then
    DWORD startTick = 0;
    DWORD endTick = 0;
    bool returned = false;
    bool result = false;
    std::string resultText;
};

// The dialog test's two dialogs, by their template identifiers.
constexpr int kFirstDialog = IDD_FIRST_DIALOG;
constexpr int kAutoClickDialog = IDD_AUTOCLICK_DIALOG;
// The templates the plug-in's dialogs are known by, in its own file.
inline std::vector<int> DialogTestTemplateIds() {
    return {kFirstDialog, kAutoClickDialog};
}

struct DialogRecord {
    int call = 0;           // the innermost call running when it was shown, 0 for none
    int templateId = 0;     // 102 or 103 by the plug-in's template it was made from, 0 for neither
    std::string className;  // as shown: what an unexpected window is named by
    std::string title;
    HWND hwnd = nullptr;
    HWND owner = nullptr;    // GetWindow(GW_OWNER) when shown
    std::string ownerClass;  // its class then
    DWORD process = 0;       // the process whose window the dialog is
    DWORD ownerProcess = 0;  // the process of its owner window
    RECT rect = {};
    DWORD shownTick = 0;
    DWORD closedTick = 0;  // 0 while open
    bool ownerChecked = false;
    bool ownerDisabledWhileOpen = false;
    bool ownerReadAtClose = false;  // the owner's state was read as the dialog closed
    bool ownerEnabledAfterClose = false;
    int answer = 0;  // the button the host clicked, 0 for none
    DWORD answeredTick = 0;
    bool injectionAwaited = false;  // the host waited for its injected click before answering
    bool closedByFallback = false;  // the click did not close it; the host sent the command
    bool closedAsUnexpected =
        false;                     // made from no template of the plug-in's: closed, not answered
    bool goneWithProcess = false;  // its plug-in process ended while it was open
};

struct InjectedEvent {
    UINT message;  // WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, ...
    POINT pt;
    DWORD tick;
};

// The mouse events one dialog injected, and the rectangles read as the first one arrived.
struct InjectionRecord {
    int call = 0;
    HWND dialog = nullptr;
    HWND owner = nullptr;
    std::string ownerClass;  // the owner's class as the first event came
    RECT desktopRect = {};
    RECT dialogRect = {};
    RECT ownerRect = {};
    std::vector<InjectedEvent> events;
    // The window of the plug-in's thread that was sent WM_SETCURSOR for the injected press,
    // with the hit-test code (HTERROR, -2, when it was disabled) and its class as it happened.
    // Null when the press went to another program's window, the desktop's for instance.
    HWND pressTarget = nullptr;
    int pressHitTest = 0;
    std::string pressTargetClass;
    bool pressWatchEnded = false;  // the host's own click follows; it is not the press
    HWND windowAtPress = nullptr;  // WindowFromPoint at the click point, just after
    std::string windowAtPressClass;
};

struct ObservedRun {
    std::vector<CallRecord> calls;
    std::vector<DialogRecord> dialogs;
    std::vector<TopWindowRecord> topWindows;  // in the order they were made
    std::vector<InjectionRecord> injections;
    std::vector<std::string> outputFailures;  // pictures that could not be written, and why
};

// "call 1 TestDlg", as the report and the problems name a call.
std::string CallName(const CallRecord& call);

// The call's first dialog with that template, or null; null for call 0 (shown outside any call).
const DialogRecord* DialogOf(const ObservedRun& run, int call, int templateId);
// The injection of a dialog (one record at most, made with its first event), or null.
const InjectionRecord* InjectionOf(const ObservedRun& run, HWND dialog);
