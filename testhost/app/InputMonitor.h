#pragma once
#include <windows.h>

#include "testhost/app/DialogNotes.h"
#include "testhost/app/MessageThread.h"
#include "testhost/app/Observations.h"

// Watches the system's mouse input with a WH_MOUSE_LL hook on a thread of its own (the hook
// is called through that thread's message loop). Every injected event that is not the host's
// own goes into the observations, against the dialog that is expected to inject, and the
// answerer hears of it. One monitor at a time.
class InputMonitor {
public:
    InputMonitor(Observations& observations, DialogNotes& notes);
    ~InputMonitor();
    InputMonitor(const InputMonitor&) = delete;
    InputMonitor& operator=(const InputMonitor&) = delete;

    bool Start();  // false when the hook could not be installed
    void Stop();

private:
    static LRESULT CALLBACK LowLevelMouseProc(int code, WPARAM wParam, LPARAM lParam);
    void Run();

    Observations& observations;
    DialogNotes& notes;
    MessageThread thread;
    bool hooked = false;
};
