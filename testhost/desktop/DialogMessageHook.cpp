/*
 * Turns messages sent to the windows of one thread into calls on a DialogMessageNotes. Install
 * publishes the notes through a file-wide pointer and sets the hook; the system then calls
 * CallWndProc before the receiving window procedure runs, and it picks out creation, showing,
 * hiding, destruction and left presses. The notes run inside that message, so they must live until
 * Remove has unhooked and cleared the pointer.
 */
#include "testhost/desktop/DialogMessageHook.h"

#include "testhost/desktop/DialogWindows.h"

namespace {

// A hook procedure carries no user data.
DialogMessageNotes* gHookNotes = nullptr;

}  // namespace

DialogMessageHook::~DialogMessageHook() {
    Remove();
}

bool DialogMessageHook::Install(DialogMessageNotes& notes) {
    // Set before the hook exists, so that the first message it sees already finds the notes.
    gHookNotes = &notes;
    hook.Reset(SetWindowsHookExA(WH_CALLWNDPROC, CallWndProc, nullptr, GetCurrentThreadId()));
    if (!hook) gHookNotes = nullptr;
    return hook.Valid();
}

void DialogMessageHook::Remove() {
    // Makes a repeated call harmless: the destructor of HookedDialogNotes removes the hook, then
    // the destructor here calls Remove again. An object that set no hook leaves the shared pointer
    // alone.
    if (!hook) return;
    hook.Reset();
    gHookNotes = nullptr;
}

namespace {

OwnerAtClose OwnerStateNow(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner == nullptr) return OwnerAtClose::Unknown;
    return IsWindowEnabled(owner) ? OwnerAtClose::Enabled : OwnerAtClose::Disabled;
}

// What a top-level window of the thread is now, when it is one the notes are told of.
bool ReadTopWindow(HWND hwnd, TopWindowChange::Kind kind, TopWindowChange& change) {
    if (!IsTopLevelWindowNotOurs(hwnd)) return false;
    change.kind = kind;
    change.hwnd = hwnd;
    change.tick = GetTickCount();
    change.className = WindowClassName(hwnd);
    change.title = WindowTitle(hwnd);
    change.owner = GetWindow(hwnd, GW_OWNER);
    if (change.owner != nullptr) change.ownerClass = WindowClassName(change.owner);
    change.dialog = IsTopLevelDialog(hwnd);
    return true;
}

void NoteTopWindow(HWND hwnd, TopWindowChange::Kind kind) {
    TopWindowChange change;
    if (ReadTopWindow(hwnd, kind, change)) gHookNotes->TopWindowChanged(change);
}

}  // namespace

LRESULT CALLBACK DialogMessageHook::CallWndProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && gHookNotes != nullptr) {
        const CWPSTRUCT* pMessage = reinterpret_cast<const CWPSTRUCT*>(lParam);
        switch (pMessage->message) {
        case WM_CREATE:
            NoteTopWindow(pMessage->hwnd, TopWindowChange::Created);
            break;
        case WM_WINDOWPOSCHANGED: {
            const WINDOWPOS* pPos = reinterpret_cast<const WINDOWPOS*>(pMessage->lParam);
            if (pPos->flags & SWP_SHOWWINDOW) NoteTopWindow(pMessage->hwnd, TopWindowChange::Shown);
            // A plain move or resize carries neither flag and is not noted. Hiding has no
            // TopWindowChange kind, so it reaches the notes only as DialogClosed.
            if ((pPos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) &&
                IsTopLevelDialog(pMessage->hwnd)) {
                if (pPos->flags & SWP_SHOWWINDOW) {
                    gHookNotes->DialogShown(pMessage->hwnd, GetTickCount());
                } else {
                    gHookNotes->DialogClosed(pMessage->hwnd, GetTickCount(),
                                             OwnerStateNow(pMessage->hwnd));
                }
            }
            break;
        }
        // The last message a window gets, while its handle can still be queried. A dialog that was
        // hidden first is reported closed here a second time, so the notes must accept repeats.
        case WM_NCDESTROY:
            NoteTopWindow(pMessage->hwnd, TopWindowChange::Destroyed);
            if (IsTopLevelDialog(pMessage->hwnd))
                gHookNotes->DialogClosed(pMessage->hwnd, GetTickCount(),
                                         OwnerStateNow(pMessage->hwnd));
            break;
        case WM_SETCURSOR:
            if (HIWORD(pMessage->lParam) == WM_LBUTTONDOWN) {
                // The low word is a signed hit-test code: HTERROR arrives as 0xFFFE, which the
                // cast to short turns back into -2 instead of 65534.
                gHookNotes->PressDelivered(pMessage->hwnd,
                                           static_cast<short>(LOWORD(pMessage->lParam)),
                                           WindowClassName(pMessage->hwnd));
            }
            break;
        default:
            break;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
