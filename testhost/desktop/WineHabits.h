#pragma once
#include <windows.h>

// Two habits of Wine (8) that whoever watches the desktop here has to allow for.
//
// No show events. Wine raises no window events (EVENT_OBJECT_SHOW, EVENT_SYSTEM_DIALOGSTART
// and their ends) when a dialog is shown or hidden, so a watcher cannot wait for them alone.
// It learns of dialogs another way: from the messages the system sends the dialog while
// showing it (testhost's message watch, a hook on the plug-in's thread) or by looking for
// shown dialogs every few milliseconds (ShownTopLevelDialogs, the tests' dialog driver).
//
// Pointer moves of its own. When a window appears or goes away under the pointer, Wine
// reports a mouse move to the place where the pointer already is, flagged as injected like
// the moves a program sends. Such a move changes nothing.

// True for such a standing move. Call it from a low-level mouse hook, which runs before the
// pointer moves, so GetCursorPos still gives the place the pointer moves from.
bool IsStandingMove(WPARAM message, const MSLLHOOKSTRUCT& event);
