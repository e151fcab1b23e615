#pragma once
#include <windows.h>

// Marks the host's own synthetic input (in dwExtraInfo), so the input monitor can tell it
// from the events a dialog injects.
extern const ULONG_PTR kHostInputMarker;

// A real left click at a screen pixel: an absolute move, a press and a release, sent one
// event at a time with short gaps (events sent as one array were sometimes lost under load).
void ClickAt(POINT pt);

// The centre of a window's rectangle in screen pixels.
POINT WindowCentre(HWND hwnd);
