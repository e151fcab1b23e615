#pragma once
#include <windows.h>

// The state of a dialog's owner read at the moment the dialog closed, on the plug-in's
// thread: by the time the answerer hears of the close, a next dialog may have disabled the
// owner again.
enum class OwnerAtClose { Unknown, Enabled, Disabled };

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
