#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testhost/record/FoundPlugin.h"
#include "testhost/record/HeldObject.h"
#include "testhost/record/InputProbeRecord.h"
#include "testhost/record/Judgement.h"
#include "testhost/record/Misuse.h"
#include "testhost/record/ObjectCounts.h"
#include "testhost/record/Observed.h"
#include "testhost/record/PluginProcessEnd.h"
#include "testhost/record/Probes.h"
#include "testhost/record/Problem.h"
#include "testhost/record/Settings.h"
#include "testhost/record/TimerRecord.h"
#include "testhost/record/WindowRecord.h"

// Everything the report shows about one run: plain data, filled as the run goes.
struct RunRecord {
    FoundPlugin plugin;
    std::string hostArch;
    DialogAnswers answers;
    bool reenter = false;
    DWORD startTick = 0;

    ProcessModel processModel = ProcessModel::In;
    DWORD browserProcess = 0;
    DWORD pluginProcess = 0;  // the browser's own in process
    // Out of process: the first fault at the pipe, naming the stage; empty for none.
    std::string seamFault;
    // Each side's objects and memory at the end; the plug-in process's when it told them.
    ObjectCounts browserLedger;
    bool pluginLedgerKnown = false;
    ObjectCounts pluginLedger;

    std::string trace;  // the captured standard output, as written
    // The calls into the plug-in that owe the trace a line, in the order made (TraceRule.h).
    std::vector<std::string> tracedCalls;
    std::vector<std::string> logLines;
    std::vector<StepRecord> steps;
    ObservedRun observed;
    HostWindows windows;
    RECT screenRect = {};
    RECT browserRect = {};
    RECT pluginRect = {};  // screen coordinates

    // The browser window's thread as its probe found it: every wait for an answer until the
    // probe stopped, and the probes answered in the stretch after the calls.
    std::vector<ProbeWait> probeWaits;
    DWORD probePeriodMs = 0;  // how often the probe posted
    DWORD probeEndTick = 0;
    DWORD afterCallsStartTick = 0;
    DWORD afterCallsEndTick = 0;
    int probesAnsweredAfterCalls = 0;
    // When the run began to end early (a crash, a hang in process, the watchdog), 0 for a
    // run that ended by itself; the first problem was seen then.
    DWORD earlyEndTick = 0;
    // When each of logLines was appended, 0 where it was not seen (LogGrowth).
    std::vector<DWORD> logLineTicks;

    // --input-probe: the clicks and focus moves of the probe, when it ran.
    InputProbeRecord inputProbe;
    bool inputDetached = false;             // --detach-input
    bool browserEnabledAfterCalls = false;  // IsWindowEnabled at the end of that stretch

    // Out of process: a plug-in process that hung or ended during the instance's life, the
    // longest its main thread took to answer a ping, and the browser window as the process's
    // dialogs vanished with it (enabled again by the system, or left disabled).
    int hangTimeoutSeconds = 0;
    PluginProcessEnd pluginEnd;
    DWORD pingEveryMs = 0;  // how often the browser pinged it
    DWORD longestPingWaitMs = 0;
    std::vector<ProbeWait> pingWaits;
    bool dialogsGoneWithProcess = false;
    bool browserEnabledAfterEnd = true;

    std::vector<Problem> problems;  // found while running; the checks add theirs

    // The rules of the browser interface the plug-in broke, in the order the browser (or, out
    // of process, the plug-in process) refused the calls; and NPN_PluginThreadAsyncCall's
    // requests and those run on the plug-in's main thread.
    std::vector<Misuse> misuse;
    // Misuse of kinds past the ones kept (a plug-in can make ever-new kinds): counted only.
    uint64_t misuseOfOtherKinds = 0;
    // In process: the calls a thread of the plug-in's made through the table once the page,
    // and with it the browser, was gone (each refused), and the first one's function.
    uint64_t callsWithNoBrowser = 0;
    std::string firstCallWithNoBrowser;
    size_t asyncCallsAsked = 0;
    size_t asyncCallsRun = 0;
    // The browser window destroyed by anyone but the run, and the call or stage during which
    // it went (empty for none).
    bool browserWindowDestroyed = false;
    std::string browserWindowDestroyedDuring;
    // The plug-in's top-level windows still open once NP_Shutdown had returned.
    std::vector<WindowRecord> windowsLeftOpen;
    // Its timer-queue timers not deleted once NP_Shutdown had returned, that would still fire.
    std::vector<TimerRecord> timersLeft;
    // The calls during which the plug-in posted WM_QUIT to its main thread, in order.
    std::vector<std::string> quitPostedDuring;
    // The objects the plug-in still held when NPP_Destroy returned, where it ran.
    std::vector<HeldObject> heldAtDestroy;

    // Why c:\log.txt could not be appended to before the run, or empty; the log is then
    // not judged, as the plug-in must drop its values without a word.
    std::string logUnwritable;
    bool interrupted = false;  // the report is of the run so far
    // When testhost's own run limit ended the run (the report is of the run so far), what
    // ended it: "testhost's run limit of 4 s (--run-timeout) during call 1 TestDlg".
    std::string runLimitCause;

    // What the checks made of it all (check/Judge.h); the reports read only this and the
    // record above.
    RunJudgement judged;
};
