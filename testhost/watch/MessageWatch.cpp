#include "testhost/watch/MessageWatch.h"

#include "testhost/desktop/DialogWindows.h"

namespace {

MessageWatch* gMessageWatch = nullptr;

OwnerAtClose OwnerStateNow(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner == nullptr) return OwnerAtClose::Unknown;
    return IsWindowEnabled(owner) ? OwnerAtClose::Enabled : OwnerAtClose::Disabled;
}
Observations* gWatchedObservations = nullptr;
DialogNotes* gWatchNotes = nullptr;

}  // namespace

MessageWatch::MessageWatch(Observations& observationsIn, DialogNotes& notesIn)
    : observations(observationsIn), notes(notesIn) {}

MessageWatch::~MessageWatch() { Remove(); }

bool MessageWatch::Install() {
    gMessageWatch = this;
    gWatchedObservations = &observations;
    gWatchNotes = &notes;
    hook.Reset(SetWindowsHookExA(WH_CALLWNDPROC, CallWndProc, nullptr, GetCurrentThreadId()));
    return hook.Valid();
}

void MessageWatch::Remove() {
    if (!hook) return;
    hook.Reset();
    gMessageWatch = nullptr;
}

LRESULT CALLBACK MessageWatch::CallWndProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && gMessageWatch != nullptr) {
        const CWPSTRUCT* pMessage = reinterpret_cast<const CWPSTRUCT*>(lParam);
        switch (pMessage->message) {
        case WM_WINDOWPOSCHANGED: {
            const WINDOWPOS* pPos = reinterpret_cast<const WINDOWPOS*>(pMessage->lParam);
            if ((pPos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && IsTopLevelDialog(pMessage->hwnd)) {
                if (pPos->flags & SWP_SHOWWINDOW) {
                    gWatchNotes->DialogShown(pMessage->hwnd, GetTickCount());
                } else {
                    gWatchNotes->DialogClosed(pMessage->hwnd, GetTickCount(), OwnerStateNow(pMessage->hwnd));
                }
            }
            break;
        }
        case WM_NCDESTROY:
            if (IsTopLevelDialog(pMessage->hwnd)) {
                gWatchNotes->DialogClosed(pMessage->hwnd, GetTickCount(), OwnerStateNow(pMessage->hwnd));
            }
            break;
        case WM_SETCURSOR:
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
