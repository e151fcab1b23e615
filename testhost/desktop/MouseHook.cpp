/*
 * Passes low-level mouse events to one handler, reached from the static procedure through
 * gInstalledHook.
 */
#include "testhost/desktop/MouseHook.h"

#include <utility>

namespace {

MouseHook* gInstalledHook = nullptr;

}  // namespace

MouseHook::~MouseHook() {
    Remove();
}

bool MouseHook::Install(Handler onEvent) {
    // Refusing here keeps the installed hook's handler and pointer intact.
    if (gInstalledHook != nullptr) return false;
    handler = std::move(onEvent);
    gInstalledHook = this;
    hook.Reset(SetWindowsHookExA(WH_MOUSE_LL, LowLevelMouseProc, GetModuleHandleA(nullptr), 0));
    if (!hook) gInstalledHook = nullptr;
    return hook.Valid();
}

void MouseHook::Remove() {
    // An object whose Install was refused has no hook, so its destructor leaves another object's
    // pointer alone.
    if (!hook) return;
    hook.Reset();
    gInstalledHook = nullptr;
}

LRESULT CALLBACK MouseHook::LowLevelMouseProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && gInstalledHook != nullptr) {
        gInstalledHook->handler(wParam, *reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam));
    }
    // The handler only observes: its outcome never holds an event back.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
