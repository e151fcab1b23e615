#pragma once
#include <windows.h>

#include <mutex>
#include <vector>

#include "testhost/base/Owned.h"

// When the dialogs of one thread were made and destroyed, stamped by a WH_CBT hook on that
// thread as it happens. The dialog driver's times come from looking every few milliseconds
// from a thread of its own and lag whenever that thread waits for the processor; these do
// not. A dialog's creation comes just before its WM_INITDIALOG, where it starts its timers;
// its destruction comes just before DialogBox returns.
//
// A hook procedure carries no user data, so one at a time: the constructor installs the hook
// on the calling thread (the one that will run the dialogs), the destructor removes it.
class DialogStamps {
public:
    struct Stamp {
        HWND hwnd;
        DWORD createdAt;    // GetTickCount clock
        DWORD destroyedAt;  // 0 while the dialog lives
    };

    DialogStamps();
    ~DialogStamps();
    DialogStamps(const DialogStamps&) = delete;
    DialogStamps& operator=(const DialogStamps&) = delete;

    // The top-level dialogs made on the thread since the construction, in order.
    std::vector<Stamp> Dialogs() const;

private:
    static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam);
    void Created(HWND hwnd, DWORD tick);
    void Destroyed(HWND hwnd, DWORD tick);

    mutable std::mutex lock;
    std::vector<Stamp> dialogs;
    OwnedHook hook;
};
