#pragma once
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "testhost/desktop/DialogMessageHook.h"
#include "testhost/record/Observed.h"

// What the host saw during a run, written by its threads (the plug-in's thread, the dialog
// answerer and the input monitor) and read for the report. Every member function locks.

class Observations {
public:
    // Calls nest: the innermost running call is the one whose dialogs appear next.
    int BeginCall(const std::string& method, HWND foreground);
    void EndCall(int number, bool result, const std::string& resultText);
    int InnermostCall() const;
    HWND ForegroundOf(int call) const;
    // The innermost call's CallName, empty while no call runs.
    std::string InnermostCallName() const;

    // While set, the outermost call waits for a call nested in it before its dialogs are
    // answered.
    void SetNestedCallAwaited(bool awaited);
    bool NestedCallAwaited() const;

    int AddDialog(const DialogRecord& record);  // returns its index
    bool HasOpenDialog(int call) const;
    int FindDialog(HWND hwnd) const;  // the latest record for hwnd, or -1
    DialogRecord Dialog(int index) const;
    void UpdateDialog(int index, const DialogRecord& record);

    // The dialog whose injected events are expected now (its owner is read with them).
    void SetInjectingDialog(int call, HWND dialog);
    // Ends the dialog's injection: later events and presses are not its own.
    void ClearInjectingDialog(HWND dialog);
    // An injected mouse event that was not the host's own, counted for the injecting dialog
    // if it came within a moment of that dialog's first; returns the dialog's count.
    size_t AddInjectedEvent(UINT message, POINT pt, DWORD tick);
    size_t InjectedEventCount(HWND dialog) const;
    bool Injection(HWND dialog, InjectionRecord& record) const;
    // A window was told the cursor is over it for a left press; the first such message after
    // an injected press is that press arriving.
    void NoteLeftPressTarget(HWND hwnd, int hitTest, const std::string& className);
    void NoteWindowAtPress(HWND dialog, HWND hwnd);

    // A top-level window of the plug-in's thread made, shown or destroyed; one made is put
    // down to the innermost call running now, or to the call or stage named by during.
    void NoteTopWindow(const TopWindowChange& change, const std::string& during);

    // An output of the run (a picture of --shots) that could not be written.
    void NoteOutputFailure(const std::string& failure);

    ObservedRun Snapshot() const;

private:
    // Both expect the lock to be held.
    InjectionRecord* FindInjection(HWND dialog);
    const InjectionRecord* FindInjection(HWND dialog) const;

    mutable std::mutex lock;
    ObservedRun run;
    std::vector<int> callStack;
    bool nestedCallAwaited = false;
    int injectingCall = 0;
    HWND injectingDialog = nullptr;
};
