#pragma once
#include <windows.h>

#include <string>

#include "testhost/pluginprocess/RemotePlugin.h"
#include "testhost/watch/DialogNotes.h"
#include "testhost/watch/Observations.h"

// Out of process, the plug-in's dialogs and a press delivered to one of its windows are seen
// by the plug-in process (its own message watch); this hands what it tells to the watchers
// here, as the message watch does for the plug-in's thread in process.
class PluginWindowRelay : public PluginWindowNotes {
public:
    PluginWindowRelay(Observations& observationsIn, DialogNotes& notesIn)
        : observations(observationsIn), notes(notesIn) {}

    void DialogShown(HWND dialog, DWORD tick) override { notes.DialogShown(dialog, tick); }
    void DialogClosed(HWND dialog, DWORD tick) override { notes.DialogClosed(dialog, tick); }
    void PressDelivered(HWND hwnd, int hitTest, const std::string& className) override {
        observations.NoteLeftPressTarget(hwnd, hitTest, className);
    }

private:
    Observations& observations;
    DialogNotes& notes;
};
