#pragma once
#include <windows.h>

// The four mouse events the auto-click dialog injects: an absolute move onto its owner beside
// the dialog, a left press and a left release there, and an absolute move back to the
// dialog's centre.
constexpr int kClickInputCount = 4;

// Fills pInput with those four records from the rectangles read when the timer fired (screen
// pixels): the desktop's, the dialog's and its owner's (null when the dialog has no owner).
// Both window rectangles are first clamped to the desktop. Coordinates are normalised to the
// 0..65535 range that absolute moves use. Returns false when there is nothing sensible to
// send: no owner to click, or a desktop whose right or bottom edge is not positive.
bool ComputeClickInput(const RECT& DesktopRect, RECT dlgRect, const RECT* pParentRect,
                       INPUT pInput[kClickInputCount]);
