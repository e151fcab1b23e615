#pragma once
#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "testhost/base/Owned.h"
#include "testhost/desktop/ProbeQueue.h"
#include "testhost/seam/Channel.h"
#include "testhost/pluginprocess/PluginProcess.h"
#include "testhost/pluginprocess/PluginProcessEnd.h"

// The browser's watch on the plug-in process during every wait for its answers (a WaitWatch
// of the channel, so it runs on the browser's thread while that thread waits and
// dispatches):
// - the process handle is one of the wait's handles, so a process that ends is noticed at
//   once and the pending call fails;
// - every kPingEveryMs it pings the process's main thread (Ping.h). A ping unanswered for
//   longer than the hang timeout, with none after it answered either (ProbeQueue), means
//   that thread dispatches nothing (a modal dialog's loop would answer): the plug-in is
//   hung, and the browser ends the process. So is a process that makes no window for the
//   pings (Ping.h) within the hang timeout: nothing shows that its thread dispatches.
// It acts only while armed: during the instance's life, not while the plug-in process is
// asked to end. Everything runs on the browser's thread.
class PluginProcessWatch : public seam::WaitWatch {
public:
    static constexpr DWORD kPingEveryMs = 100;
    static const size_t kMostPingsWaiting = 16;

    // currentCall names the call running now ("call 1 TestDlg", empty for none).
    PluginProcessWatch(const PluginProcess& process, DWORD hangTimeoutMs,
                       std::function<std::string()> currentCall);
    PluginProcessWatch(const PluginProcessWatch&) = delete;
    PluginProcessWatch& operator=(const PluginProcessWatch&) = delete;

    // On the thread that waits for the plug-in process, before it starts: the window the
    // pings' answers come to. False when it could not be made. The process is watched from
    // the first wait after it started (its connection and the library's loading included).
    bool Start();
    void Arm(bool armed);
    // After the instance's life: a process that has ended by itself (the pipe's break may
    // have been seen before its handle) is recorded as ended during the call last waited for.
    void Conclude();

    PluginProcessEnd End() const;
    // The longest any ping waited for its answer while armed.
    DWORD LongestPingWaitMs() const;
    // Every stretch in which the main thread left its pings unanswered while armed (see
    // ProbeWait); a hang's stretch is last, with answeredTick 0, as the process was ended.
    std::vector<ProbeWait> PingWaits() const;

    HANDLE Handle() override;
    std::string OnSignalled() override;
    std::string OnTurn() override;

private:
    static LRESULT CALLBACK AnswerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // answeredTick is the plug-in thread's tick when it dispatched the ping (Ping.h).
    void Answered(WPARAM answeredTick, LPARAM sequence);
    // Takes the answers waiting in this thread's queue, before a turn judges the pings.
    void ReadQueuedAnswers();
    void RecordEnded(const std::string& during);
    HWND FindPingWindow() const;
    // Settles every ping waiting without counting its wait; expects the lock held.
    void ForgetPings();
    // The watch's own handle of the process, once it was started; expects the lock held.
    HANDLE ProcessHandle();
    // Ends the hung process; returns the channel's fault.
    std::string EndHung(std::unique_lock<std::mutex>& guard, DWORD now, const std::string& call,
                        DWORD waited, bool unpingable);

    const PluginProcess& process;
    DWORD hangTimeoutMs;
    std::function<std::string()> currentCall;
    OwnedHandle ownProcessHandle;  // the watch's own, alive however the process object closes its
    OwnedUserDataWindow answerWindow;
    HWND hPingWindow = nullptr;

    mutable std::mutex lock;  // end, armed, and the ping's state
    PluginProcessEnd end;
    bool armed = false;
    ProbeQueue pings{kMostPingsWaiting};
    DWORD lastPingTick = 0;
    DWORD longestPingWaitMs = 0;
    std::vector<ProbeWait> pingWaits;
    bool unpinged = false;  // armed turns have passed without a ping window, since unpingedTick
    DWORD unpingedTick = 0;
    std::string lastCallWaitedFor;
};
