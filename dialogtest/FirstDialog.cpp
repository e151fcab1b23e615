#include "dialogtest/FirstDialog.h"

#include "dialogtest/EventLog.h"

INT_PTR CALLBACK FirstDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    // WM_INITDIALOG is answered FALSE like everything else, so no control gets the initial
    // keyboard focus.
    if (message != WM_COMMAND) {
        return FALSE;
    }
    // The message number itself is the logged value, whatever the control.
    LogValue(WM_COMMAND);
    switch (LOWORD(wParam)) {
    case IDOK:
        EndDialog(hDlg, IDOK);
        return TRUE;
    case IDCANCEL:
        EndDialog(hDlg, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}
