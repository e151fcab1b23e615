#pragma once
#include <windows.h>

// Marks the host's own synthetic input (in dwExtraInfo), so the input monitor can tell it
// from the events a dialog injects.
extern const ULONG_PTR kHostInputMarker;
// Marks the input probe's clicks (InputProbe.h), which are not the plug-in's either.
extern const ULONG_PTR kProbeInputMarker;

// A real left click at a screen pixel: an absolute move, a press and a release, sent one
// event at a time with short gaps (events sent as one array were sometimes lost under load).
void ClickAt(POINT pt);
// The same click carrying marker, with gapMs between its events; returns the tick just before
// the press was sent.
DWORD ClickMarked(POINT pt, ULONG_PTR marker, DWORD gapMs);

// The centre of a window's rectangle in screen pixels.
POINT WindowCentre(HWND hwnd);
