#include "testhost/watch/ClickInput.h"

const ULONG_PTR kHostInputMarker = 0x7E55A0B0;

namespace {

const DWORD kGapMs = 40;

// Absolute coordinates span 0..65535 over the screen; rounding up makes the platform's
// conversion back land on the very pixel asked for.
LONG Normalise(LONG value, LONG extent) {
    if (extent <= 0) return 0;
    return static_cast<LONG>((static_cast<LONGLONG>(value) * 65536 + extent - 1) / extent);
}

void SendMouse(DWORD flags, LONG dx, LONG dy) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags;
    input.mi.dwExtraInfo = kHostInputMarker;
    SendInput(1, &input, sizeof input);
    Sleep(kGapMs);
}

}  // namespace

void ClickAt(POINT pt) {
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    LONG dx = Normalise(pt.x, desktop.right);
    LONG dy = Normalise(pt.y, desktop.bottom);
    SendMouse(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, dx, dy);
    SendMouse(MOUSEEVENTF_LEFTDOWN, 0, 0);
    SendMouse(MOUSEEVENTF_LEFTUP, 0, 0);
}

POINT WindowCentre(HWND hwnd) {
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    return centre;
}
