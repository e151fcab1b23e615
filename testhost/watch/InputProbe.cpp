#include "testhost/watch/InputProbe.h"

#include "testhost/base/MessageWindow.h"
#include "testhost/watch/ClickInput.h"
#include "testhost/watch/Observations.h"

namespace {

// How often the probe's thread looks whether a pause began or ended.
const DWORD kLookEveryMs = 5;
// Between the events of one click: short, so that a click fits well inside its 50 ms.
const DWORD kClickGapMs = 3;
// The page's request to its own thread to move the focus; wParam is the call.
const UINT kFocusRequest = WM_APP + 0x52;
// Keeps the page's point this far from the plug-in window and from the page's edge.
const LONG kMargin = 8;

// A hook procedure carries no user data.
InputProbe* gProbe = nullptr;

// A point of the page's client area outside the plug-in window, in screen pixels: beside it
// where the page has room, else above or below it.
POINT PointBeside(HWND page, HWND plugin) {
    RECT client = {};
    GetClientRect(page, &client);
    MapWindowPoints(page, nullptr, reinterpret_cast<POINT*>(&client), 2);
    RECT inner = client;
    if (plugin != nullptr) GetWindowRect(plugin, &inner);
    LONG midX = (inner.left + inner.right) / 2;
    LONG midY = (inner.top + inner.bottom) / 2;
    if (inner.left - client.left > 2 * kMargin) return {(client.left + inner.left) / 2, midY};
    if (client.right - inner.right > 2 * kMargin) return {(inner.right + client.right) / 2, midY};
    if (inner.top - client.top > 2 * kMargin) return {midX, (client.top + inner.top) / 2};
    return {midX, (inner.bottom + client.bottom) / 2};
}

}  // namespace

InputProbe::~InputProbe() {
    Stop();
}

bool InputProbe::Start(HWND pageIn, std::function<int()> pauseIn) {
    if (gProbe != nullptr) return false;
    page = pageIn;
    pause = std::move(pauseIn);
    gProbe = this;
    hook.Reset(SetWindowsHookExA(WH_GETMESSAGE, GetMessageProc, nullptr, GetCurrentThreadId()));
    focusWindow = CreateMessageWindow("TessavokInputProbe", FocusWindowProc, this);
    {
        std::lock_guard<std::mutex> guard(lock);
        record.on = true;
    }
    if (!hook || !focusWindow || !thread.Start([this](HANDLE stopped) { Run(stopped); })) {
        Stop();
        return false;
    }
    return true;
}

void InputProbe::Stop() {
    thread.Stop();
    hook.Reset();
    focusWindow.Reset();
    if (gProbe == this) gProbe = nullptr;
}

InputProbeRecord InputProbe::Record() const {
    std::lock_guard<std::mutex> guard(lock);
    InputProbeRecord copy = record;
    copy.clickEveryMs = kClickEveryMs;
    for (size_t i = 0; i < copy.clicks.size() && i < pressTicks.size(); ++i)
        copy.clicks[i].receivedTick = pressTicks[i];
    return copy;
}

void InputProbe::Run(HANDLE stopped) {
    while (WaitForSingleObject(stopped, kLookEveryMs) == WAIT_TIMEOUT) {
        int call = pause();
        if (call != 0) ProbePause(stopped, call);
    }
}

void InputProbe::ProbePause(HANDLE stopped, int call) {
    size_t first = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        ++record.pauses;
        first = record.clicks.size();
    }
    pauseCall = call;
    // The plug-in window is the page's child, whichever thread made it.
    HWND plugin = GetWindow(page, GW_CHILD);
    if (plugin != nullptr) ClickMarked(WindowCentre(plugin), kProbeInputMarker, kClickGapMs);
    PostMessageA(focusWindow.Get(), kFocusRequest, static_cast<WPARAM>(call), 0);
    POINT beside = PointBeside(page, plugin);
    DWORD lastClick = GetTickCount() - kClickEveryMs;
    while (pause() == call) {
        if (GetTickCount() - lastClick >= kClickEveryMs) {
            ProbeClick click;
            click.call = call;
            click.sentTick = ClickMarked(beside, kProbeInputMarker, kClickGapMs);
            lastClick = click.sentTick;
            std::lock_guard<std::mutex> guard(lock);
            record.clicks.push_back(click);
        }
        if (WaitForSingleObject(stopped, kLookEveryMs) != WAIT_TIMEOUT) break;
    }
    pauseCall = 0;
    DWORD end = GetTickCount();
    std::lock_guard<std::mutex> guard(lock);
    for (size_t i = first; i < record.clicks.size(); ++i) record.clicks[i].pauseEndTick = end;
}

// On the page window's thread, as it takes a press from its queue. The presses come in the
// order they were sent, and one may come before its click is recorded on the probe's thread.
void InputProbe::PressTaken() {
    DWORD now = GetTickCount();
    std::lock_guard<std::mutex> guard(lock);
    pressTicks.push_back(now);
}

// On the page window's thread. The move is a person's: not while a dialog has disabled the
// page, and not once the pause is over.
void InputProbe::MoveFocus(int call) {
    if (pauseCall != call || !IsWindowEnabled(page)) return;
    HWND plugin = GetWindow(page, GW_CHILD);
    if (plugin == nullptr) return;
    FocusMove move;
    move.call = call;
    DWORD start = GetTickCount();
    move.startTick = start;
    SetFocus(plugin);
    DWORD reached = GetTickCount();
    move.reachedPlugin = GetFocus() == plugin;
    SetFocus(page);
    move.toPluginMs = reached - start;
    move.toPageMs = GetTickCount() - reached;
    std::lock_guard<std::mutex> guard(lock);
    record.focusMoves.push_back(move);
}

LRESULT CALLBACK InputProbe::GetMessageProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE && gProbe != nullptr) {
        const MSG* pMessage = reinterpret_cast<const MSG*>(lParam);
        if (pMessage->message == WM_LBUTTONDOWN && pMessage->hwnd == gProbe->page)
            gProbe->PressTaken();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK InputProbe::FocusWindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == kFocusRequest) {
        if (InputProbe* pProbe = MessageWindowOwner<InputProbe>(hwnd))
            pProbe->MoveFocus(static_cast<int>(wParam));
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

int DialogTestPause(const Observations& observations) {
    int call = observations.InnermostCall();
    if (call == 0) return 0;
    bool closedOne = false;
    for (const DialogRecord& dialog : observations.Snapshot().dialogs) {
        if (dialog.closedTick == 0) return 0;
        if (dialog.call == call) closedOne = true;
    }
    return closedOne ? call : 0;
}
