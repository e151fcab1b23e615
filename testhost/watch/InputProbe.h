#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "testhost/base/Owned.h"
#include "testhost/base/StoppableThread.h"
#include "testhost/record/InputProbeRecord.h"

// Acts as a person at the screen while the plug-in pauses with no dialog open: at the start of
// each pause it clicks the plug-in window (the page window's child), then clicks the page
// beside it every kClickEveryMs, and asks the page window's thread to move the focus from the
// plug-in window to the page. Each click's delay runs from its SendInput to the page window's
// thread taking the press from its queue (a hook of that thread's, stamped there). When the
// plug-in window belongs to another thread, the system ties the two threads' input queues, and
// a thread that sleeps holds back the page's input and the focus move with it. Its events carry
// kProbeInputMarker, so that the input monitor leaves them out of the plug-in's injected click.
// Start and Stop on the page window's thread. One probe at a time.
class InputProbe {
public:
    static constexpr DWORD kClickEveryMs = 50;

    InputProbe() = default;
    ~InputProbe();
    InputProbe(const InputProbe&) = delete;
    InputProbe& operator=(const InputProbe&) = delete;

    // pause() says whether a pause is on now, and in which call (0: none); it is asked on the
    // probe's thread every few milliseconds. False when a hook, window or thread was refused.
    bool Start(HWND page, std::function<int()> pause);
    void Stop();

    InputProbeRecord Record() const;

private:
    static LRESULT CALLBACK GetMessageProc(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK FocusWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Run(HANDLE stopped);
    void ProbePause(HANDLE stopped, int call);
    void PressTaken();
    void MoveFocus(int call);

    HWND page = nullptr;
    OwnedUserDataWindow focusWindow;  // on the page window's thread, for the focus moves
    OwnedHook hook;
    std::function<int()> pause;
    std::atomic<int> pauseCall{0};  // the call whose pause is being probed, 0 between
    StoppableThread thread;
    mutable std::mutex lock;
    InputProbeRecord record;
    std::vector<DWORD> pressTicks;  // when the page took each press beside the plug-in window
};

// The pause of the dialog test: a call runs, no dialog of the plug-in is open, and one of the
// call's dialogs has closed. The call's number, or 0.
class Observations;
int DialogTestPause(const Observations& observations);
