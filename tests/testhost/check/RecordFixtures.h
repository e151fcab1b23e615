#pragma once
// Records of a run as a correct plug-in leaves them, for the tests of the checks and the
// reports to change one thing in.
#include <windows.h>

#include <cstdint>

#include "testhost/record/RunRecord.h"

// A stand-in for a window; only compared, never used.
inline HWND FakeWindow(uintptr_t value) {
    return reinterpret_cast<HWND>(value);
}

// A call of TestDlg that began with foreground in front and returned true.
inline CallRecord CorrectCall(int number, HWND foreground, DWORD start, DWORD end) {
    CallRecord call;
    call.number = number;
    call.method = "TestDlg";
    call.foreground = foreground;
    call.startTick = start;
    call.endTick = end;
    call.returned = true;
    call.result = true;
    return call;
}

// A dialog of the call, owned by owner, shown and closed at those ticks, its owner disabled
// while it was open and enabled after, answered OK.
inline DialogRecord CorrectDialog(int call, int templateId, HWND hwnd, HWND owner, DWORD shown,
                                  DWORD closed) {
    DialogRecord dialog;
    dialog.call = call;
    dialog.templateId = templateId;
    dialog.hwnd = hwnd;
    dialog.owner = owner;
    dialog.shownTick = shown;
    dialog.closedTick = closed;
    dialog.ownerChecked = true;
    dialog.ownerDisabledWhileOpen = true;
    dialog.ownerEnabledAfterClose = true;
    dialog.answer = IDOK;
    return dialog;
}

// A top-level window of the plug-in's own, no dialog, owned by owner: made and shown in call 1
// of TestDlg, destroyed before the call returned.
inline TopWindowRecord OwnPopup(HWND hwnd, HWND owner) {
    TopWindowRecord window;
    window.hwnd = hwnd;
    window.className = "MisbehavingPopup";
    window.title = "one moment";
    window.owner = owner;
    window.call = 1;
    window.during = "call 1 TestDlg";
    window.createdTick = 1150;
    window.shownTick = 1151;
    window.destroyedTick = 1190;
    return window;
}

// What a plug-in can leave behind, one of each: the browser window destroyed in a call, a
// WM_QUIT posted in NPP_Destroy, a window left open, the window object still held.
inline void LeaveBehind(RunRecord& run) {
    run.browserWindowDestroyed = true;
    run.browserWindowDestroyedDuring = "call 1 TestDlg";
    run.quitPostedDuring = {"NPP_Destroy"};
    run.windowsLeftOpen = {{"MisbehavingLeftOpen", "left open"}};
    run.heldAtDestroy = {{"the window object", "NPN_GetValue(NPNVWindowNPObject)", 2}};
}
