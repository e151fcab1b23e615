#include "dialogtest/ClickPoint.h"

#include <cstdint>

namespace {

const DWORD kAbsoluteMove = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
const DWORD kRecordFlags[kClickInputCount] = {kAbsoluteMove, MOUSEEVENTF_LEFTDOWN,
                                              MOUSEEVENTF_LEFTUP, kAbsoluteMove};
const int64_t kNormalisedSpan = 65536;
// Records 0 to 2 act at the click point; the last one moves back to the dialog's centre.
const int kCentreRecord = kClickInputCount - 1;

// Only the one-sided limits: a rectangle that lies partly off the desktop keeps its visible
// part. The desktop's own left and top are not used.
void ClampToDesktop(RECT& rect, const RECT& DesktopRect) {
    if (rect.left < 0) rect.left = 0;
    if (rect.top < 0) rect.top = 0;
    if (rect.right > DesktopRect.right) rect.right = DesktopRect.right;
    if (rect.bottom > DesktopRect.bottom) rect.bottom = DesktopRect.bottom;
}

// Integer division truncates toward zero, also for a negative sum. The sum is taken in 64
// bits, so two large edges cannot overflow it.
LONG Mean(LONG a, LONG b) {
    return static_cast<LONG>((static_cast<int64_t>(a) + b) / 2);
}

// 64-bit product, so a coordinate of 32768 or more does not overflow.
LONG Normalise(LONG pixel, LONG extent) {
    return static_cast<LONG>(pixel * kNormalisedSpan / extent);
}

void SetPosition(INPUT& input, LONG x, LONG y, const RECT& DesktopRect) {
    input.mi.dx = Normalise(x, DesktopRect.right);
    input.mi.dy = Normalise(y, DesktopRect.bottom);
}

}  // namespace

bool ComputeClickInput(const RECT& DesktopRect, RECT dlgRect, const RECT* pParentRect,
                       INPUT pInput[kClickInputCount]) {
    for (int i = 0; i < kClickInputCount; ++i) {
        pInput[i] = INPUT{};
        pInput[i].type = INPUT_MOUSE;
        pInput[i].mi.dwFlags = kRecordFlags[i];
    }
    if (pParentRect == nullptr || DesktopRect.right <= 0 || DesktopRect.bottom <= 0) {
        return false;
    }

    RECT parentRect = *pParentRect;
    ClampToDesktop(dlgRect, DesktopRect);
    ClampToDesktop(parentRect, DesktopRect);

    // A point on the owner beside the dialog: between the two left edges when the dialog
    // starts right of its owner, else between the right edges; between the bottoms when
    // the dialog ends above the owner's bottom, else between the tops.
    LONG clickX = dlgRect.left > parentRect.left ? Mean(dlgRect.left, parentRect.left)
                                                 : Mean(dlgRect.right, parentRect.right);
    LONG clickY = dlgRect.bottom < parentRect.bottom ? Mean(dlgRect.bottom, parentRect.bottom)
                                                     : Mean(dlgRect.top, parentRect.top);

    // The press and release carry no move flag, so they act where the first move left the
    // pointer; they get the same coordinates all the same.
    for (int i = 0; i < kCentreRecord; ++i) {
        SetPosition(pInput[i], clickX, clickY, DesktopRect);
    }
    SetPosition(pInput[kCentreRecord], Mean(dlgRect.left, dlgRect.right),
                Mean(dlgRect.top, dlgRect.bottom), DesktopRect);
    return true;
}
