/*
 * Installs the hook and pumps messages on the same thread, since the system calls a low-level hook
 * through the message loop of the thread that installed it.
 */
#include "testhost/watch/InputMonitor.h"

#include "testhost/watch/ClickInput.h"

InputMonitor::InputMonitor(Observations& observationsIn, DialogNotes& notesIn)
    : observations(observationsIn), notes(notesIn) {}

InputMonitor::~InputMonitor() {
    Stop();
}

bool InputMonitor::Start() {
    if (!thread.Start([this]() { Run(); })) return false;
    return hooked;
}

void InputMonitor::Stop() {
    thread.Stop();
}

void InputMonitor::Run() {
    // Set before QueueReady, because Start reads hooked as soon as thread.Start returns.
    hooked = hook.Install(
        [this](WPARAM message, const MSLLHOOKSTRUCT& event) { OnEvent(message, event); });
    thread.QueueReady();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    hook.Remove();
}

void InputMonitor::OnEvent(WPARAM message, const MSLLHOOKSTRUCT& event) {
    if ((event.flags & LLMHF_INJECTED) && event.dwExtraInfo != kHostInputMarker &&
        event.dwExtraInfo != kProbeInputMarker) {
        // Recorded before the note goes out, so that whoever acts on the note finds the
        // observations up to date.
        observations.AddInjectedEvent(static_cast<UINT>(message), event.pt, GetTickCount());
        notes.InjectedEventSeen();
    }
}
