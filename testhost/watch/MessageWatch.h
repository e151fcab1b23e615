#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "testhost/desktop/DialogMessageHook.h"
#include "testhost/watch/DialogNotes.h"
#include "testhost/watch/Observations.h"

// The plug-in's dialogs and the presses its windows get, handed to the watchers: a dialog
// shown or closed to the answerer, a press to the observations (the first press after an
// injected one is that press arriving). Installed on the plug-in's thread when the plug-in
// runs in this process; out of process the plug-in process hooks its own thread and its
// notes come here through the pipe. The browser's own thread is hooked either way, for the
// presses on the browser window. It also records every top-level window of the plug-in's
// thread, of any class.
class MessageWatch : public HookedDialogNotes {
public:
    // during names the call or stage of the plug-in's running on the browser's thread now;
    // without it the windows are put down to the script calls alone.
    MessageWatch(Observations& observations, DialogNotes& notes,
                 std::function<std::string()> during = nullptr);

    void DialogShown(HWND dialog, DWORD tick) override;
    void DialogClosed(HWND dialog, DWORD tick, OwnerAtClose owner) override;
    void PressDelivered(HWND hwnd, int hitTest, const std::string& className) override;
    // Called on the browser's thread: in process by the hook, out of process as the note
    // arrives while the browser waits for the call it was made in.
    void TopWindowChanged(const TopWindowChange& change) override;

private:
    Observations& observations;
    DialogNotes& notes;
    std::function<std::string()> during;
};
