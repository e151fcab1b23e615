#include "testhost/watch/MessageWatch.h"

#include <utility>

MessageWatch::MessageWatch(Observations& observationsIn, DialogNotes& notesIn,
                           std::function<std::string()> duringIn)
    : observations(observationsIn), notes(notesIn), during(std::move(duringIn)) {}

void MessageWatch::DialogShown(HWND dialog, DWORD tick) {
    notes.DialogShown(dialog, tick);
}

void MessageWatch::DialogClosed(HWND dialog, DWORD tick, OwnerAtClose owner) {
    notes.DialogClosed(dialog, tick, owner);
}

void MessageWatch::PressDelivered(HWND hwnd, int hitTest, const std::string& className) {
    observations.NoteLeftPressTarget(hwnd, hitTest, className);
}

void MessageWatch::TopWindowChanged(const TopWindowChange& change) {
    observations.NoteTopWindow(
        change, change.kind == TopWindowChange::Created && during ? during() : std::string());
}
