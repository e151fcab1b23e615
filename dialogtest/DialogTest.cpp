#include "dialogtest/DialogTest.h"

#include <windows.h>

#include "dialogtest/AutoClickDialog.h"
#include "dialogtest/DialogIds.h"
#include "dialogtest/EventLog.h"
#include "dialogtest/FirstDialog.h"
#include "entry/ModuleHandle.h"

namespace {
const int kBetweenDialogsMarker = 9999;
const DWORD kPauseBetweenDialogsMs = 1000;
}  // namespace

DialogTest gDialogTest;

bool DialogTest::Run() {
    // Read once: both dialogs belong to the window that had the foreground when the script
    // call arrived, even if another one has come forward by the time the second opens. It
    // may be null; the dialogs then have no owner.
    HWND hOwner = GetForegroundWindow();

    // The first dialog's own result (OK or Cancel) does not matter: the test goes on.
    DialogBoxParamA(gModuleHandle, MAKEINTRESOURCEA(IDD_FIRST_DIALOG), hOwner, FirstDlgProc, 0);
    LogValue(kBetweenDialogsMarker);
    // Blocks without dispatching messages.
    Sleep(kPauseBetweenDialogsMs);

    // Logged as it comes: 3 or 4, or the system's failure value when the dialog could not
    // be created.
    INT_PTR result = DialogBoxParamA(gModuleHandle, MAKEINTRESOURCEA(IDD_AUTOCLICK_DIALOG), hOwner,
                                     AutoClickDlgProc, 0);
    LogValue(static_cast<int>(result));
    return true;
}
