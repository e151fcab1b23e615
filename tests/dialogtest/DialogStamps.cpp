/*
 * Stamps the creation and destruction of top-level dialogs on the thread that constructs the
 * object, in GetTickCount time. A CBT hook limited to that thread catches both moments and reaches
 * the object through a global pointer, as a hook procedure gets no context argument. Readers
 * receive a copy taken under the lock.
 */
#include "tests/dialogtest/DialogStamps.h"

#include <cstring>

namespace {

DialogStamps* gStamps = nullptr;

// The system's dialog class; at HCBT_CREATEWND the window has its class but no parent link
// yet, so the style tells a top-level dialog from a child one.
bool IsDialogBeingMade(HWND hwnd, const CREATESTRUCTA& create) {
    // A longer class name is cut to 15 characters, which still cannot equal the six of "#32770".
    char className[16] = {};
    GetClassNameA(hwnd, className, sizeof className);
    return std::strcmp(className, "#32770") == 0 && (create.style & WS_CHILD) == 0;
}

}  // namespace

DialogStamps::DialogStamps() {
    gStamps = this;
    hook.Reset(SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId()));
}

DialogStamps::~DialogStamps() {
    hook.Reset();
    gStamps = nullptr;
}

std::vector<DialogStamps::Stamp> DialogStamps::Dialogs() const {
    std::lock_guard<std::mutex> guard(lock);
    return dialogs;
}

void DialogStamps::Created(HWND hwnd, DWORD tick) {
    std::lock_guard<std::mutex> guard(lock);
    dialogs.push_back({hwnd, tick, 0});
}

void DialogStamps::Destroyed(HWND hwnd, DWORD tick) {
    std::lock_guard<std::mutex> guard(lock);
    for (Stamp& stamp : dialogs) {
        // Windows reuses handles, so a stamp already closed keeps its time; windows never stamped
        // match nothing.
        if (stamp.hwnd == hwnd && stamp.destroyedAt == 0) stamp.destroyedAt = tick;
    }
}

LRESULT CALLBACK DialogStamps::CbtProc(int code, WPARAM wParam, LPARAM lParam) {
    DWORD now = GetTickCount();
    HWND hwnd = reinterpret_cast<HWND>(wParam);
    if (gStamps != nullptr && code == HCBT_CREATEWND) {
        const CBT_CREATEWNDA* pCreate = reinterpret_cast<const CBT_CREATEWNDA*>(lParam);
        if (IsDialogBeingMade(hwnd, *pCreate->lpcs)) gStamps->Created(hwnd, now);
    } else if (gStamps != nullptr && code == HCBT_DESTROYWND) {
        gStamps->Destroyed(hwnd, now);
    }
    // A nonzero result here would make the system refuse the creation or destruction.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
