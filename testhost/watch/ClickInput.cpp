/*
 * Sends left clicks through the system's input queue, as an absolute move, a press and a release,
 * each tagged with a marker. The calling thread sleeps after each event, so a click blocks it for
 * three gaps.
 */
#include "testhost/watch/ClickInput.h"

const ULONG_PTR kHostInputMarker = 0x7E55A0B0;
const ULONG_PTR kProbeInputMarker = 0x7E55A0B1;

namespace {

const DWORD kGapMs = 40;

// Absolute coordinates span 0..65535 over the screen; rounding up makes the platform's
// conversion back land on the very pixel asked for.
LONG Normalise(LONG value, LONG extent) {
    if (extent <= 0) return 0;
    // Pixel 100 of 1920 becomes 3414, which converts back to 100.02; rounded down, 3413 would give
    // 99.99 and land on pixel 99.
    return static_cast<LONG>((static_cast<LONGLONG>(value) * 65536 + extent - 1) / extent);
}

void SendMouse(DWORD flags, LONG dx, LONG dy, ULONG_PTR marker, DWORD gapMs) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags;
    input.mi.dwExtraInfo = marker;
    SendInput(1, &input, sizeof input);
    Sleep(gapMs);
}

}  // namespace

void ClickAt(POINT pt) {
    ClickMarked(pt, kHostInputMarker, kGapMs);
}

DWORD ClickMarked(POINT pt, ULONG_PTR marker, DWORD gapMs) {
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    LONG dx = Normalise(pt.x, desktop.right);
    LONG dy = Normalise(pt.y, desktop.bottom);
    SendMouse(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, dx, dy, marker, gapMs);
    // Taken after the move's gap, so the tick belongs to the press.
    DWORD pressTick = GetTickCount();
    SendMouse(MOUSEEVENTF_LEFTDOWN, 0, 0, marker, gapMs);
    SendMouse(MOUSEEVENTF_LEFTUP, 0, 0, marker, gapMs);
    return pressTick;
}

POINT WindowCentre(HWND hwnd) {
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    return centre;
}
