#include "dialogtest/AutoClickDialog.h"

#include "dialogtest/ClickPoint.h"
#include "dialogtest/EventLog.h"

namespace {

const UINT_PTR kClickTimerId = 123;
const UINT kClickDelayMs = 1000;
const INT_PTR kAutoClickResultOk = 3;
const INT_PTR kAutoClickResultCancel = 4;

// The rectangles are read now, not when the dialog opened, so a dialog or owner moved during
// the first second is clicked at its new place. The timer goes whatever happens: one click
// per dialog.
void ClickOwner(HWND hDlg) {
    INPUT pInput[kClickInputCount];
    RECT DesktopRect;
    RECT dlgRect;
    RECT parentRect;
    GetWindowRect(GetDesktopWindow(), &DesktopRect);
    GetWindowRect(hDlg, &dlgRect);
    // A dialog opened while no window had the foreground has no owner, and so nothing to
    // click; a rectangle the system did not fill is never used.
    HWND hParent = GetParent(hDlg);
    bool hasParentRect = hParent != nullptr && GetWindowRect(hParent, &parentRect);
    if (ComputeClickInput(DesktopRect, dlgRect, hasParentRect ? &parentRect : nullptr, pInput)) {
        SendInput(kClickInputCount, pInput, sizeof(INPUT));
    }
    KillTimer(hDlg, kClickTimerId);
}

}  // namespace

INT_PTR CALLBACK AutoClickDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_INITDIALOG:
        SetTimer(hDlg, kClickTimerId, kClickDelayMs, nullptr);
        return TRUE;
    case WM_COMMAND:
        LogValue(WM_COMMAND);
        switch (LOWORD(wParam)) {
        case IDOK:
            EndDialog(hDlg, kAutoClickResultOk);
            return TRUE;
        case IDCANCEL:
            EndDialog(hDlg, kAutoClickResultCancel);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_TIMER:
        // Any timer: the dialog has only the one.
        ClickOwner(hDlg);
        return FALSE;
    default:
        return FALSE;
    }
}
