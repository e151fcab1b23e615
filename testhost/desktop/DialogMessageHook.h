#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/Owned.h"

// The state of a dialog's owner read at the moment the dialog closed, on the dialog's own
// thread: by the time a watcher on another thread hears of the close, a next dialog may have
// disabled the owner again.
enum class OwnerAtClose { Unknown, Enabled, Disabled };

// A top-level window of the watched thread, of any class, made, shown or destroyed, read on
// that thread as it happened: a note that crosses to another process carries what the window
// was, since it may be gone by then.
struct TopWindowChange {
    enum Kind { Created, Shown, Destroyed };
    Kind kind = Created;
    HWND hwnd = nullptr;
    DWORD tick = 0;
    std::string className;
    std::string title;
    HWND owner = nullptr;
    std::string ownerClass;
    bool dialog = false;
};
constexpr int kMostTopWindowChange = TopWindowChange::Destroyed;

// What the windows of one thread go through that a watcher of the dialog test needs to know.
// Called on that thread, from inside the message being sent.
class DialogMessageNotes {
public:
    // A top-level dialog was shown, or hidden or destroyed (with its owner's state then).
    virtual void DialogShown(HWND dialog, DWORD tick) = 0;
    virtual void DialogClosed(HWND dialog, DWORD tick, OwnerAtClose owner) = 0;
    // A left press was delivered to hwnd: WM_SETCURSOR with that hit-test code (HTERROR for a
    // window a modal dialog disabled, which gets no WM_LBUTTONDOWN).
    virtual void PressDelivered(HWND hwnd, int hitTest, const std::string& className) = 0;
    // A top-level window that the thread made (none of the program's own classes or instance)
    // was made, shown or destroyed.
    virtual void TopWindowChanged(const TopWindowChange& change) = 0;

protected:
    ~DialogMessageNotes() = default;
};

// A WH_CALLWNDPROC hook on the calling thread, which sees every message sent to the thread's
// windows, dialogs included, and tells notes of the ones above. The system may raise no window
// events for a dialog shown or hidden (see WineHabits.h), so this is how they are seen. One
// hook per process; install and remove it on the watched thread. It also tells of every
// top-level window the thread makes that is not the program's own, from its WM_CREATE to its
// WM_NCDESTROY.
class DialogMessageHook {
public:
    DialogMessageHook() = default;
    ~DialogMessageHook();
    DialogMessageHook(const DialogMessageHook&) = delete;
    DialogMessageHook& operator=(const DialogMessageHook&) = delete;

    bool Install(DialogMessageNotes& notes);
    void Remove();

private:
    static LRESULT CALLBACK CallWndProc(int code, WPARAM wParam, LPARAM lParam);

    OwnedHook hook;
};

// Notes that install their own hook: Install on the watched thread, Remove there at the end.
class HookedDialogNotes : public DialogMessageNotes {
public:
    bool Install() { return hook.Install(*this); }
    void Remove() { hook.Remove(); }

protected:
    HookedDialogNotes() = default;
    ~HookedDialogNotes() { Remove(); }

private:
    DialogMessageHook hook;
};
