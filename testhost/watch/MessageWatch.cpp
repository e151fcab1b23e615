/*
 * Passes dialog openings and closings straight on to the notes and presses to the observations, on
 * the calling thread and with no state of its own.
 */
#include "testhost/watch/MessageWatch.h"

MessageWatch::MessageWatch(Observations& observationsIn, DialogNotes& notesIn)
    : observations(observationsIn), notes(notesIn) {}

void MessageWatch::DialogShown(HWND dialog, DWORD tick) {
    notes.DialogShown(dialog, tick);
}

void MessageWatch::DialogClosed(HWND dialog, DWORD tick, OwnerAtClose owner) {
    notes.DialogClosed(dialog, tick, owner);
}

void MessageWatch::PressDelivered(HWND hwnd, int hitTest, const std::string& className) {
    observations.NoteLeftPressTarget(hwnd, hitTest, className);
}
