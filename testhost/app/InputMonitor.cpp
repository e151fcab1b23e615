/*
 * Reports injected mouse events that do not carry the host's marker. Start runs Run on the
 * monitor's own thread, which installs the hook, signals readiness and pumps messages until Stop
 * ends the loop. The static hook procedure reaches the observations and notes through file-level
 * pointers, so these are set before the thread starts.
 */
#include "testhost/app/InputMonitor.h"

#include "testhost/app/ClickInput.h"

namespace {

// A hook procedure carries no user data.
InputMonitor* gInputMonitor = nullptr;
Observations* gObservations = nullptr;
DialogNotes* gNotes = nullptr;

}  // namespace

InputMonitor::InputMonitor(Observations& observationsIn, DialogNotes& notesIn)
    : observations(observationsIn), notes(notesIn) {}

InputMonitor::~InputMonitor() { Stop(); }

bool InputMonitor::Start() {
    gInputMonitor = this;
    gObservations = &observations;
    gNotes = &notes;
    if (!thread.Start([this]() { Run(); })) return false;
    return hooked;
}

void InputMonitor::Stop() {
    if (!thread.Running()) return;
    thread.Stop();
    gInputMonitor = nullptr;
}

void InputMonitor::Run() {
    HHOOK hHook = SetWindowsHookExA(WH_MOUSE_LL, LowLevelMouseProc, GetModuleHandleA(nullptr), 0);
    hooked = hHook != nullptr;
    // hooked is written first, because Start wakes on this signal and returns hooked at once.
    thread.QueueReady();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    if (hHook != nullptr) UnhookWindowsHookEx(hHook);
}

LRESULT CALLBACK InputMonitor::LowLevelMouseProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && gInputMonitor != nullptr) {
        const MSLLHOOKSTRUCT* pEvent = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        if ((pEvent->flags & LLMHF_INJECTED) && pEvent->dwExtraInfo != kHostInputMarker) {
            // For a low-level mouse hook wParam is the message itself, such as WM_LBUTTONDOWN.
            gObservations->AddInjectedEvent(static_cast<UINT>(wParam), pEvent->pt, GetTickCount());
            gNotes->InjectedEventSeen();
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
