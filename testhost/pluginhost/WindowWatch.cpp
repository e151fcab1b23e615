/*
 * Copies each window event into a wire note and sends it over the channel at once, so nothing is
 * stored between events. The receiving end is RemotePlugin, whose handlers rebuild the same
 * arguments for its own window notes.
 */
#include "testhost/pluginhost/WindowWatch.h"

#include "testhost/seam/TypedChannel.h"

WindowWatch::WindowWatch(seam::Channel& channelIn) : channel(channelIn) {}

void WindowWatch::DialogShown(HWND dialog, DWORD tick) {
    seam::DialogShownNote note;
    note.window = seam::HandleToWire(dialog);
    note.tick = tick;
    seam::Signal<seam::Operation::DialogShown>(channel, note);
}

void WindowWatch::DialogClosed(HWND dialog, DWORD tick, OwnerAtClose owner) {
    seam::DialogClosedNote note;
    note.window = seam::HandleToWire(dialog);
    note.tick = tick;
    // Crosses as a plain number that RemotePlugin::OnDialogClosed casts back, so both processes
    // must number OwnerAtClose alike.
    note.owner = static_cast<uint32_t>(owner);
    seam::Signal<seam::Operation::DialogClosed>(channel, note);
}

void WindowWatch::PressDelivered(HWND hwnd, int hitTest, const std::string& className) {
    seam::PressTargetNote note;
    note.window = seam::HandleToWire(hwnd);
    note.hitTest = hitTest;
    note.className = className;
    seam::Signal<seam::Operation::PressTarget>(channel, note);
}

void WindowWatch::TopWindowChanged(const TopWindowChange& change) {
    seam::TopWindowNote note;
    // RemotePlugin.cpp asserts that the note's highest change equals the highest TopWindowChange
    // kind; a new kind has to raise both.
    note.change = static_cast<uint32_t>(change.kind);
    note.window = seam::HandleToWire(change.hwnd);
    note.tick = change.tick;
    note.className = change.className;
    note.title = change.title;
    note.owner = seam::HandleToWire(change.owner);
    note.ownerClass = change.ownerClass;
    note.dialog = change.dialog;
    seam::Post<seam::Operation::TopWindow>(channel, note);
}
