/*
 * Turns messages sent to one thread's windows into notes about dialogs and left presses. Install
 * sets the file-level pointers and hooks the calling thread; CallWndProc then sorts each message
 * before the window procedure gets it. Dialogs showing or closing go to the notes, press targets
 * to the observations.
 */
#include "testhost/app/MessageWatch.h"

#include <cstring>

namespace {

MessageWatch* gMessageWatch = nullptr;
Observations* gWatchedObservations = nullptr;
DialogNotes* gWatchNotes = nullptr;

}  // namespace

// "#32770" is the system's class for dialogs; the WS_CHILD test leaves out those embedded in
// another window.
bool IsTopLevelDialog(HWND hwnd) {
    char className[16] = {};
    GetClassNameA(hwnd, className, sizeof className);
    return std::strcmp(className, "#32770") == 0 && !(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD);
}

MessageWatch::MessageWatch(Observations& observationsIn, DialogNotes& notesIn)
    : observations(observationsIn), notes(notesIn) {}

MessageWatch::~MessageWatch() { Remove(); }

bool MessageWatch::Install() {
    gMessageWatch = this;
    gWatchedObservations = &observations;
    gWatchNotes = &notes;
    // The hook covers the calling thread alone, so Install must run on the thread that owns the
    // dialogs.
    hHook = SetWindowsHookExA(WH_CALLWNDPROC, CallWndProc, nullptr, GetCurrentThreadId());
    return hHook != nullptr;
}

void MessageWatch::Remove() {
    if (hHook == nullptr) return;
    UnhookWindowsHookEx(hHook);
    hHook = nullptr;
    gMessageWatch = nullptr;
}

LRESULT CALLBACK MessageWatch::CallWndProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && gMessageWatch != nullptr) {
        const CWPSTRUCT* pMessage = reinterpret_cast<const CWPSTRUCT*>(lParam);
        switch (pMessage->message) {
        case WM_WINDOWPOSCHANGED: {
            const WINDOWPOS* pPos = reinterpret_cast<const WINDOWPOS*>(pMessage->lParam);
            // Plain moves and resizes send this message too, with neither flag set.
            if ((pPos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && IsTopLevelDialog(pMessage->hwnd)) {
                if (pPos->flags & SWP_SHOWWINDOW) {
                    gWatchNotes->DialogShown(pMessage->hwnd, GetTickCount());
                } else {
                    gWatchNotes->DialogClosed(pMessage->hwnd, GetTickCount());
                }
            }
            break;
        }
        case WM_NCDESTROY:
            // A dialog hidden before its destruction is reported closed twice, once from each
            // case.
            if (IsTopLevelDialog(pMessage->hwnd)) gWatchNotes->DialogClosed(pMessage->hwnd, GetTickCount());
            break;
        case WM_SETCURSOR:
            // WM_LBUTTONDOWN is normally posted, which this hook does not see, but the
            // WM_SETCURSOR sent for a press names it in the high word. The low word is a signed
            // hit-test code: without the cast, HTERROR (-2) would read as 65534.
            if (HIWORD(pMessage->lParam) == WM_LBUTTONDOWN) {
                char className[64] = {};
                GetClassNameA(pMessage->hwnd, className, sizeof className);
                gWatchedObservations->NoteLeftPressTarget(pMessage->hwnd, static_cast<short>(LOWORD(pMessage->lParam)),
                                                          className);
            }
            break;
        default:
            break;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
