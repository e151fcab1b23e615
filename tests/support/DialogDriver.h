#pragma once
#include <windows.h>

#include <functional>
#include <mutex>
#include <vector>

#include "testhost/desktop/MessageThread.h"
#include "testhost/desktop/MouseHook.h"

// Stands in for the user in front of the dialog test: a thread of its own that notices each
// dialog of a process as it appears, records what it saw, and answers it as told. It also
// watches the system's mouse input with a low-level hook, so a test can see what a dialog
// injected.
//
// The system sends no show events for dialogs here (WineHabits.h), so the driver looks for
// them every few milliseconds. Its times bracket the real ones: shownAt is no later than the dialog
// appeared, hiddenAt no earlier than it went, so a gap measured between the two is never
// longer than the real one.
//
// A dialog still shown some seconds after its button was pressed will not end by itself: the
// driver fails the running test, saying which dialog and button, and ends the dialog, so the
// test goes on instead of waiting for CTest's timeout.
//
// The driver answers through the dialog's buttons (BM_CLICK), never with real input, so the
// only injected events it records are the dialogs' own. Wine's standing moves (WineHabits.h)
// are not recorded.

// What to do with one dialog; the driver takes these in the order the dialogs appear.
struct DialogAnswer {
    int button = IDOK;                // IDOK or IDCANCEL, pressed when the dialog is answered
    std::vector<WORD> commandsFirst;  // control ids sent as WM_COMMAND just before the button
    bool afterInjection = false;      // wait for four injected mouse events to be handled
    DWORD minOpenMs = 0;              // keep the dialog open at least this long
};

// What the driver saw of one dialog.
struct SeenDialog {
    HWND hwnd = nullptr;
    HWND owner = nullptr;                // GetWindow(GW_OWNER) when it appeared
    bool ownerEnabledWhenShown = false;  // IsWindowEnabled(owner) when it appeared
    bool ownerEnabledWhenAnswered = false;
    RECT rect = {};  // window rectangle when it appeared
    RECT ownerRect = {};
    DWORD shownAt = 0;   // GetTickCount clock, see above
    DWORD hiddenAt = 0;  // 0 while still shown
    bool answered = false;
    DWORD answeredAt = 0;             // when its button was pressed
    bool endedByDriver = false;       // did not end after its button, see above
    bool openAfterCommands = false;   // still shown after the commandsFirst were sent
    size_t injectedWhenAnswered = 0;  // injected mouse events seen by then (all dialogs)
};

// One injected mouse event as the low-level hook saw it: message and pixel position.
struct InjectedMouseEvent {
    WPARAM message;
    POINT pt;
    DWORD time;
};

class DialogDriver {
public:
    // Called on the driver's thread when a dialog appears, before it is answered.
    using ShownHandler = std::function<void(size_t index, const SeenDialog& dialog)>;

    // Starts the driver; it watches from the moment the constructor returns. Dialogs beyond
    // the list of answers are answered with OK after two seconds, so that no test can hang.
    // It watches the dialogs of the given process (kAnyProcess: of all), by default its own.
    explicit DialogDriver(std::vector<DialogAnswer> answers, ShownHandler onShown = nullptr,
                          DWORD processId = GetCurrentProcessId());
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    std::vector<SeenDialog> Dialogs() const;
    std::vector<InjectedMouseEvent> InjectedEvents() const;

    // Waits (up to timeoutMs) until at least count injected events have been seen.
    bool WaitForInjectedEvents(size_t count, DWORD timeoutMs) const;

private:
    void Run();
    void OnMouseEvent(WPARAM message, const MSLLHOOKSTRUCT& event);
    void Look(DWORD previousLook, DWORD now);
    void OnShown(HWND hwnd, DWORD shownAt);
    void AnswerDue();
    void Answer(size_t index, const DialogAnswer& answer);
    void EndOverdue();

    std::vector<DialogAnswer> answers;
    ShownHandler onShown;
    DWORD processId;
    mutable std::mutex lock;
    std::vector<SeenDialog> dialogs;
    std::vector<size_t> injectedWhenShown;
    std::vector<InjectedMouseEvent> injected;
    MouseHook mouseHook;  // installed and removed on the driver's thread
    MessageThread thread;
};
