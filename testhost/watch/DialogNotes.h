#pragma once
#include <windows.h>

#include "testhost/desktop/DialogMessageHook.h"

// What the host's watchers tell the dialog answerer. Each may be called from any thread; the
// answerer acts on them on its own thread.
class DialogNotes {
public:
    virtual void DialogShown(HWND dialog, DWORD tick) = 0;
    virtual void DialogClosed(HWND dialog, DWORD tick, OwnerAtClose owner) = 0;
    virtual void InjectedEventSeen() = 0;
    virtual void CallsChanged() = 0;

protected:
    ~DialogNotes() = default;
};
