#pragma once
#include <windows.h>

#include <string>

#include "testhost/desktop/DialogMessageHook.h"
#include "testhost/watch/DialogNotes.h"
#include "testhost/watch/Observations.h"

// The plug-in's dialogs and the presses its windows get, handed to the watchers: a dialog
// shown or closed to the answerer, a press to the observations (the first press after an
// injected one is that press arriving). Installed on the plug-in's thread when the plug-in
// runs in this process; out of process the plug-in process hooks its own thread and its
// notes come here through the pipe. The browser's own thread is hooked either way, for the
// presses on the browser window.
class MessageWatch : public HookedDialogNotes {
public:
    MessageWatch(Observations& observations, DialogNotes& notes);

    void DialogShown(HWND dialog, DWORD tick) override;
    void DialogClosed(HWND dialog, DWORD tick, OwnerAtClose owner) override;
    void PressDelivered(HWND hwnd, int hitTest, const std::string& className) override;

private:
    Observations& observations;
    DialogNotes& notes;
};
