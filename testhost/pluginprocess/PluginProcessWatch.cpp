/*
 * Decides during the browser's waits whether the plug-in process has ended or hung, and keeps the
 * first such finding in end. Each turn reads the answers that have come, judges the oldest
 * unanswered ping, and then perhaps posts another. A finding returned as a non-empty string is the
 * fault for the waiting channel; an empty one lets the wait go on. The lock guards end, armed and
 * the ping state, and it is not recursive, so functions that take it must be called without it.
 */
#include "testhost/pluginprocess/PluginProcessWatch.h"

#include <algorithm>

#include "testhost/base/MessageWindow.h"
#include "testhost/seam/Ping.h"

namespace {

const char kAnswerClass[] = "TessavokPingAnswer";
// The code testhost ends a hung plug-in process with.
const UINT kHungExitCode = 1;

}  // namespace

PluginProcessWatch::PluginProcessWatch(const PluginProcess& processIn, DWORD hangTimeout,
                                       std::function<std::string()> current)
    : process(processIn), hangTimeoutMs(hangTimeout), currentCall(std::move(current)) {}

bool PluginProcessWatch::Start() {
    // The window carries this pointer, and AnswerProc gets it back through MessageWindowOwner to
    // reach the object.
    answerWindow = CreateMessageWindow(kAnswerClass, AnswerProc, this);
    return answerWindow.Valid();
}

// Duplicates the handle once, at the first call after the process has started, and gives null
// until then. The copy keeps the exit code readable after PluginProcess::End has closed its own
// handle.
HANDLE PluginProcessWatch::ProcessHandle() {
    HANDLE hOwn = nullptr;
    if (!ownProcessHandle && process.Handle() != nullptr &&
        DuplicateHandle(GetCurrentProcess(), process.Handle(), GetCurrentProcess(), &hOwn, 0, FALSE,
                        DUPLICATE_SAME_ACCESS)) {
        ownProcessHandle.Reset(hOwn);
    }
    return ownProcessHandle.Get();
}

void PluginProcessWatch::Arm(bool armedIn) {
    std::lock_guard<std::mutex> guard(lock);
    armed = armedIn;
    ForgetPings();
}

void PluginProcessWatch::ForgetPings() {
    ProbeWait ignored;
    // Answering the newest ping settles the older ones with it. The wait goes into a throwaway
    // variable, so neither pingWaits nor longestPingWaitMs sees it.
    pings.Answered(pings.LastPosted(), GetTickCount(), ignored);
}

PluginProcessEnd PluginProcessWatch::End() const {
    std::lock_guard<std::mutex> guard(lock);
    return end;
}

DWORD PluginProcessWatch::LongestPingWaitMs() const {
    std::lock_guard<std::mutex> guard(lock);
    return longestPingWaitMs;
}

std::vector<ProbeWait> PluginProcessWatch::PingWaits() const {
    std::lock_guard<std::mutex> guard(lock);
    return pingWaits;
}

HANDLE PluginProcessWatch::Handle() {
    std::lock_guard<std::mutex> guard(lock);
    // Null keeps the process out of the wait, both while disarmed and once an end is recorded, so
    // one end is not reported twice.
    return armed && end.kind == PluginProcessEnd::Kind::None ? ProcessHandle() : nullptr;
}

// Takes the lock itself, so the caller must have let go of it. ownProcessHandle must already be
// set.
void PluginProcessWatch::RecordEnded(const std::string& during) {
    DWORD code = 0;
    GetExitCodeProcess(ownProcessHandle.Get(), &code);
    std::lock_guard<std::mutex> guard(lock);
    end.kind = PluginProcessEnd::Kind::Ended;
    end.tick = GetTickCount();
    end.exitCode = code;
    end.during = during;
}

std::string PluginProcessWatch::OnSignalled() {
    if (Handle() == nullptr) return std::string();
    RecordEnded(currentCall ? currentCall() : std::string());
    return "the plug-in process ended with code " + std::to_string(End().exitCode);
}

void PluginProcessWatch::Conclude() {
    std::string during;
    {
        std::lock_guard<std::mutex> guard(lock);
        // An end found during a wait stands; this only fills in one that no wait noticed.
        if (end.kind != PluginProcessEnd::Kind::None || !ownProcessHandle) return;
        during = lastCallWaitedFor;
    }
    // A process the browser ended itself, after a fault at the pipe, is no end of its own.
    if (WaitForSingleObject(ownProcessHandle.Get(), 0) != WAIT_OBJECT_0 || process.EndedByBrowser())
        return;
    RecordEnded(during);
}

HWND PluginProcessWatch::FindPingWindow() const {
    // Each search continues after the window found last. Other processes may have message-only
    // windows of the same class, so the owner's process id decides.
    for (HWND hwnd = nullptr;
         (hwnd = FindWindowExA(HWND_MESSAGE, hwnd, seam::kPingWindowClass, nullptr)) != nullptr;) {
        DWORD processId = 0;
        GetWindowThreadProcessId(hwnd, &processId);
        if (processId == process.Id()) return hwnd;
    }
    return nullptr;
}

std::string PluginProcessWatch::OnTurn() {
    DWORD now = GetTickCount();
    // Called before the lock is taken, so the callback never runs under it.
    std::string call = currentCall ? currentCall() : std::string();
    // Answers that came while this thread did not dispatch (busy between two waits, or
    // descheduled) count from the plug-in thread's tick, not from when they are read here.
    ReadQueuedAnswers();
    std::unique_lock<std::mutex> guard(lock);
    if (!armed || end.kind != PluginProcessEnd::Kind::None || !answerWindow ||
        ProcessHandle() == nullptr)
        return std::string();
    lastCallWaitedFor = call;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x00000010 is
    // 32 ms.
    DWORD waited = pings.Waiting() ? now - pings.UnansweredSince(now) : 0;
    if (waited > hangTimeoutMs) return EndHung(guard, now, call, waited, false);
    if (hPingWindow == nullptr) hPingWindow = FindPingWindow();
    if (hPingWindow == nullptr) {
        // The count starts at the first armed turn that finds no window, not at the start of the
        // process.
        if (!unpinged) unpingedTick = now;
        unpinged = true;
        if (now - unpingedTick > hangTimeoutMs)
            return EndHung(guard, now, call, now - unpingedTick, true);
        return std::string();
    }
    // Pings already out are judged above on every turn, so a full queue stops new pings but not
    // the timing of old ones.
    if (now - lastPingTick < kPingEveryMs || !pings.CanPost()) return std::string();
    // Set before the post, so that a failed post is also retried only after kPingEveryMs.
    lastPingTick = now;
    // A posted message returns at once even when the other thread is stuck; a sent one would block
    // this thread too.
    if (PostMessageA(hPingWindow, seam::kPingMessage, reinterpret_cast<WPARAM>(answerWindow.Get()),
                     static_cast<LPARAM>(pings.NextNumber()))) {
        // Only a ping that was really posted is counted; a failed one could never be answered and
        // would look like a hang.
        pings.Posted(now);
    }
    return std::string();
}

std::string PluginProcessWatch::EndHung(std::unique_lock<std::mutex>& guard, DWORD now,
                                        const std::string& call, DWORD waited, bool unpingable) {
    end.kind = PluginProcessEnd::Kind::Hung;
    end.tick = now;
    end.during = call;
    end.unpingable = unpingable;
    // The pings went unanswered up to the end (the timeline shows them so).
    pingWaits.push_back({unpingable ? unpingedTick : pings.UnansweredSince(now), 0});
    // The end is already recorded, so Handle() gives null and the termination below is not taken
    // for an exit of the process's own. The lock is freed before the unbounded wait.
    guard.unlock();
    TerminateProcess(ownProcessHandle.Get(), kHungExitCode);
    WaitForSingleObject(ownProcessHandle.Get(), INFINITE);
    if (unpingable) {
        return "plug-in hung: the plug-in process made no window for the pings within " +
               std::to_string(waited) + " ms";
    }
    return "plug-in hung: its main thread dispatched no message for " + std::to_string(waited) +
           " ms";
}

void PluginProcessWatch::ReadQueuedAnswers() {
    if (!answerWindow) return;
    MSG msg;
    while (PeekMessageA(&msg, answerWindow.Get(), seam::kPingAnswerMessage,
                        seam::kPingAnswerMessage, PM_REMOVE)) {
        Answered(msg.wParam, msg.lParam);
    }
}

// Takes the plug-in's tick if it is not later than now. With now at 1000, a tick of 990 is kept,
// while 1005 gives a difference of -5 and is replaced by 1000.
void PluginProcessWatch::Answered(WPARAM answeredTick, LPARAM answered) {
    DWORD now = GetTickCount();
    // The plug-in process shares the machine's tick; one from after now is no answer's time.
    DWORD tick = static_cast<long>(now - static_cast<DWORD>(answeredTick)) >= 0
                     ? static_cast<DWORD>(answeredTick)
                     : now;
    std::lock_guard<std::mutex> guard(lock);
    ProbeWait ended;
    // An answer that settles no waiting ping, for instance one already forgotten by Arm, adds no
    // wait.
    if (!pings.Answered(static_cast<uintptr_t>(answered), tick, ended)) return;
    // Nor one from before the ping was posted.
    if (static_cast<long>(ended.answeredTick - ended.postedTick) < 0)
        ended.answeredTick = ended.postedTick;
    longestPingWaitMs = std::max(longestPingWaitMs, ended.answeredTick - ended.postedTick);
    pingWaits.push_back(ended);
}

LRESULT CALLBACK PluginProcessWatch::AnswerProc(HWND hwnd, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    if (message == seam::kPingAnswerMessage) {
        PluginProcessWatch* pWatch = MessageWindowOwner<PluginProcessWatch>(hwnd);
        if (pWatch != nullptr) pWatch->Answered(wParam, lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
