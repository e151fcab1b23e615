#pragma once
#include <windows.h>

#include <string>

#include "testhost/desktop/DialogMessageHook.h"

namespace seam {
class Channel;
}

// Tells the browser what happens to the plug-in process's windows that the browser cannot
// see for itself: each top-level dialog shown and hidden or destroyed, and the window a left
// press was delivered to, signalled over the pipe from the plug-in's thread's message hook;
// and every top-level window of that thread, of any class, made, shown or destroyed.
class WindowWatch : public HookedDialogNotes {
public:
    explicit WindowWatch(seam::Channel& channel);

    void DialogShown(HWND dialog, DWORD tick) override;
    void DialogClosed(HWND dialog, DWORD tick, OwnerAtClose owner) override;
    void PressDelivered(HWND hwnd, int hitTest, const std::string& className) override;
    // Posted, not signalled: the browser puts the window down to the call it waits for, on
    // the thread that waits.
    void TopWindowChanged(const TopWindowChange& change) override;

private:
    seam::Channel& channel;
};
