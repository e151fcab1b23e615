#pragma once
#include <windows.h>

#include "testhost/desktop/MessageThread.h"
#include "testhost/desktop/MouseHook.h"
#include "testhost/watch/DialogNotes.h"
#include "testhost/watch/Observations.h"

// Watches the system's mouse input with a low-level hook on a thread of its own. Every
// injected event that is not the host's own goes into the observations, against the dialog
// that is expected to inject, and the answerer hears of it. Unlike the tests' dialog driver
// it counts Wine's standing moves (WineHabits.h) too. One monitor at a time.
class InputMonitor {
public:
    InputMonitor(Observations& observations, DialogNotes& notes);
    ~InputMonitor();
    InputMonitor(const InputMonitor&) = delete;
    InputMonitor& operator=(const InputMonitor&) = delete;

    bool Start();  // false when the hook could not be installed
    void Stop();

private:
    void Run();
    void OnEvent(WPARAM message, const MSLLHOOKSTRUCT& event);

    Observations& observations;
    DialogNotes& notes;
    MessageThread thread;
    MouseHook hook;
    bool hooked = false;
};
