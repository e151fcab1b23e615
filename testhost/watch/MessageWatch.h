#pragma once
#include <windows.h>

#include "testhost/base/Owned.h"
#include "testhost/watch/DialogNotes.h"
#include "testhost/watch/Observations.h"

// A WH_CALLWNDPROC hook on the plug-in's thread, which sees every message sent to the
// windows of that thread, the plug-in's dialogs included. It tells the answerer when a
// top-level dialog is shown and when it is hidden or destroyed (the system may raise no
// window events for either, see WineHabits.h), and it notes which window a left press was delivered to, with the
// hit-test code: a window disabled by a modal dialog gets WM_SETCURSOR with HTERROR and no
// WM_LBUTTONDOWN. With each close it reads whether the owner is enabled, then and there. One watch at a time; install and remove it on the plug-in's thread.
class MessageWatch {
public:
    MessageWatch(Observations& observations, DialogNotes& notes);
    ~MessageWatch();
    MessageWatch(const MessageWatch&) = delete;
    MessageWatch& operator=(const MessageWatch&) = delete;

    bool Install();
    void Remove();

private:
    static LRESULT CALLBACK CallWndProc(int code, WPARAM wParam, LPARAM lParam);

    Observations& observations;
    DialogNotes& notes;
    OwnedHook hook;
};
