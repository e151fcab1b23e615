#include "testhost/app/HostRun.h"

#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "testhost/app/EarlyEnd.h"
#include "testhost/app/FaultNotice.h"
#include "testhost/app/RunOutputs.h"
#include "testhost/stream/RecordPipe.h"
#include "testhost/watch/LogFile.h"
#include "testhost/watch/LogGrowth.h"
#include "testhost/load/PluginCalls.h"
#include "testhost/load/SharedState.h"
#include "testhost/base/WidePath.h"
#include "testhost/base/Writability.h"
#include "testhost/browser/RecordingBrowser.h"
#include "testhost/record/ExitStatus.h"
#include "testhost/check/Expectation.h"
#include "testhost/check/Judge.h"
#include "testhost/record/ProcessNames.h"
#include "testhost/record/RunRecord.h"
#include "testhost/record/SharedStateChange.h"
#include "testhost/check/Stalls.h"
#include "testhost/check/Verdict.h"
#include "testhost/find/DialogTemplates.h"
#include "testhost/find/PeHeader.h"
#include "testhost/find/PluginFinder.h"
#include "testhost/app/PluginSurvival.h"
#include "testhost/plugin/PluginUnderTest.h"
#include "testhost/page/BrowserWindow.h"
#include "testhost/page/EmbeddedPage.h"
#include "testhost/page/ThreadProbe.h"
#include "testhost/page/Watchdog.h"
#include "testhost/seam/InputTie.h"
#include "testhost/pictures/Pictures.h"
#include "testhost/report/Report.h"
#include "testhost/script/ScriptSteps.h"
#include "testhost/script/VariantText.h"
#include "testhost/watch/DialogAnswerer.h"
#include "testhost/watch/InputMonitor.h"
#include "testhost/watch/InputProbe.h"
#include "testhost/watch/MessageWatch.h"
#include "testhost/watch/Observations.h"

namespace {

// How often at most the judge hears that the browser window answered its probe.
const DWORD kBeatPeriodMs = 250;
// Long enough for a few probes to come back from a thread that dispatches.
const DWORD kAfterCallsWaitMs = 1000;
// How long a run cut short waits for the answerer to take its queued notes; it may be stuck.
const DWORD kQueuedNotesMs = 1000;
// How long threads of the plug-in's that still run once the page is gone are watched for
// calls into the browser that went with it, before the record is taken.
const DWORD kLateCallsMs = 300;

RECT ScreenRectOf(HWND hwnd) {
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    return rect;
}

// The script call or the plug-in's stage running on the browser's side now; empty for none.
std::string InnermostPluginCall(const Observations& observations) {
    std::string call = observations.InnermostCallName();
    return call.empty() ? CurrentPluginStage() : call;
}

// What of the plug-in's runs on the browser's thread now: the script call, another call into
// the plug-in, or its stage; empty for none.
std::string PluginWorkNow(const Observations& observations) {
    std::string call = observations.InnermostCallName();
    if (call.empty()) call = CurrentPluginCall();
    return call.empty() ? CurrentPluginStage() : call;
}

void NoteTracedCalls(const EmbeddedPage& page, RunRecord& run) {
    run.tracedCalls.insert(run.tracedCalls.end(), page.CallsMade().begin(), page.CallsMade().end());
}

// The instance's life as a page with <embed type=... width=... height=...> gives it.
void RunInstance(const HostOptions& options, PluginUnderTest& plugin, RecordingBrowser& browser,
                 BrowserWindow& window, Observations& observations, DialogNotes& notes,
                 RunRecord& run, const std::function<void()>& afterEachStep) {
    EmbeddedPage page(plugin.Callbacks(), browser, run.plugin.entry.type, window.PluginRect());
    NPError result = page.New();
    if (result != NPERR_NO_ERROR) {
        run.problems.push_back(
            Problem::Said(ProblemKind::Instance, "NPP_New failed with " + std::to_string(result)));
        NoteTracedCalls(page, run);
        return;
    }
    result = page.SetWindow(plugin.WindowForSetWindow(window.Handle(), window.PluginHandle()));
    if (result != NPERR_NO_ERROR)
        run.problems.push_back(Problem::Said(
            ProblemKind::Instance, "NPP_SetWindow failed with " + std::to_string(result)));
    run.windows.plugin = plugin.PluginWindow(page.Instance(), window.PluginHandle());
    run.pluginRect = ScreenRectOf(run.windows.plugin);

    NPObject* pScriptable = nullptr;
    result = page.GetScriptable(pScriptable);
    // An object the browser refused is a misuse of its own, named as such.
    if (result != NPERR_NO_ERROR || (pScriptable == nullptr && !browser.RefusedScriptable())) {
        run.problems.push_back(Problem::Said(
            ProblemKind::Instance, "the plug-in gave no scriptable object (NPP_GetValue returned " +
                                       std::to_string(result) + ")"));
        pScriptable = nullptr;
    }

    ScriptSteps steps(browser, pScriptable, observations, notes, window, options.reenter);
    run.steps = steps.Run(options.steps, [&](const std::vector<StepRecord>& soFar) {
        run.steps = soFar;
        afterEachStep();
    });
    if (pScriptable != nullptr) {
        PluginCall call("releasing the scriptable object");
        browser.ReleaseObject(pScriptable);
    }

    result = page.Destroy();
    NoteTracedCalls(page, run);
    run.heldAtDestroy =
        plugin.OutOfProcess() ? plugin.Remote()->HeldAtDestroy() : page.HeldAtDestroy();
    if (result != NPERR_NO_ERROR)
        run.problems.push_back(Problem::Said(ProblemKind::Instance,
                                             "NPP_Destroy failed with " + std::to_string(result)));
    if (pScriptable != nullptr && browser.IsLive(pScriptable)) {
        run.problems.push_back(Problem::Said(
            ProblemKind::Instance, "the scriptable object outlived its instance (" +
                                       std::to_string(browser.ReferenceCount(pScriptable)) +
                                       " references left)"));
    }
}

// Where the plug-in ran and what each side holds at the end; a fault at the seam comes first
// among the problems, as the cause of the rest.
void NoteProcesses(PluginUnderTest& plugin, const RecordingBrowser& browser, RunRecord& run) {
    run.pluginProcess = plugin.ProcessId();
    RemotePlugin* pRemote = plugin.Remote();
    run.browserLedger =
        pRemote != nullptr ? pRemote->BrowserLedger() : seam::LedgerOf(browser, nullptr);
    run.asyncCallsAsked =
        pRemote != nullptr ? pRemote->AsyncCallsAsked() : browser.AsyncCallsAsked();
    run.asyncCallsRun = pRemote != nullptr ? pRemote->AsyncCallsRun() : browser.AsyncCallsRun();
    if (pRemote == nullptr) return;
    run.seamFault = pRemote->Fault();
    run.pluginLedgerKnown = pRemote->HasPluginLedger();
    run.pluginLedger = pRemote->PluginLedger();
    // A hang or an end of the process is the cause the pipe's fault only reflects. A start
    // that failed put the same cause among the problems already.
    if (run.pluginEnd.kind != PluginProcessEnd::Kind::None) {
        AddProblemOnce(run.problems, ProcessEndProblem(run.pluginEnd, run.hangTimeoutSeconds),
                       true);
    } else if (!run.seamFault.empty()) {
        AddProblemOnce(run.problems, Problem::Said(ProblemKind::Seam, run.seamFault), true);
    }
}

// Reference and memory errors the browser counted while the plug-in ran.
void NoteBrowserErrors(const RecordingBrowser& browser, RunRecord& run) {
    if (browser.StrayReferenceCount() != 0) {
        run.problems.push_back(
            Problem::Said(ProblemKind::Objects, "the plug-in retained or released " +
                                                    std::to_string(browser.StrayReferenceCount()) +
                                                    " times an object that was gone"));
    }
    if (browser.BadFreeCount() != 0) {
        run.problems.push_back(Problem::Said(
            ProblemKind::Objects, "the plug-in freed " + std::to_string(browser.BadFreeCount()) +
                                      " times memory the browser had not handed out"));
    }
}

// What the run left besides what its phases noted: the trace, the misuse, the log lines and
// the observations.
void TakeRecord(RunRecord& run, std::string trace, const LogMark& logMark,
                const LogGrowth& logGrowth, const Observations& observations,
                const RecordingBrowser& browser) {
    run.trace.swap(trace);
    // Out of process the plug-in process tells this browser of the misuse it saw.
    run.misuse = browser.Misuses();
    run.misuseOfOtherKinds = browser.MisuseOfOtherKinds();
    run.callsWithNoBrowser = RecordingBrowser::CallsWithNoBrowser();
    run.firstCallWithNoBrowser = RecordingBrowser::FirstCallWithNoBrowser();
    run.logLines = ReadAppendedLines(logMark);
    run.logLineTicks = logGrowth.LineTicks();
    run.observed = observations.Snapshot();
}

// The record's settings and start, once the plug-in is found and the outputs can be written;
// false, with the status, for a run that cannot begin.
bool BeginRecord(const HostOptions& options, RunRecord& run, int& status) {
    FinderResult found = FindPluginOrSay(options.pluginPath, options.mimeType);
    if (!found.found) {
        status = NotRun(options, found.error, true);
        return false;
    }
    run.plugin = found.plugin;
    std::string unwritable = WhyOutputsCannotBeWritten(options);
    if (!unwritable.empty()) {
        status = NotRun(options, unwritable);
        return false;
    }
    run.logUnwritable = WhyFileCannotBeWritten(kEventLogPath);
    if (!run.logUnwritable.empty()) {
        Say(std::string(kEventLogPath) + " cannot be written: " + run.logUnwritable +
            "; the plug-in must drop its log values, and the run is judged on everything else");
    }
    run.hostArch = MachineName(HostMachine());
    run.answers = options.answers;
    run.reenter = options.reenter;
    run.processModel = options.processModel;
    run.hangTimeoutSeconds = options.hangTimeoutSeconds;
    run.browserProcess = GetCurrentProcessId();
    run.pluginProcess = run.browserProcess;
    run.startTick = GetTickCount();
    run.probePeriodMs = ThreadProbe::kProbePeriodMs;
    return true;
}

// The early end of testhost's own run limit, naming what ran when it came.
EarlyEnd RunLimitEnd(const HostOptions& options, std::string during) {
    if (during.empty()) during = CurrentPluginStage();
    return {kExitRunLimit, false, RunLimitCause(options, during), true, ProblemKind::Limit};
}

// In process a plug-in that dispatches nothing holds the browser window's own thread, and
// nothing the browser does can end the call.
EarlyEnd InProcessHangEnd(const HostOptions& options, std::string call) {
    if (call.empty()) call = CurrentPluginStage();
    return {kExitMisbehaved, false,
            "plug-in hung " + (call.empty() ? std::string("outside any call") : "during " + call) +
                ": it holds the browser's own thread, whose window did not answer for longer "
                "than " +
                std::to_string(options.hangTimeoutSeconds) +
                " s (--hang-timeout); in process nothing can end the call",
            false, ProblemKind::Hang};
}

// One run, phase by phase: the page (the browser window and the watchers of the desktop),
// the watches against a run that hangs, the load, the calls, the stretch after the calls, the
// teardown and the report. FinishRun makes the report both for a run that ended by itself and
// for one cut short (a crash, a hang in process, the watchdog, an interrupt).
class HostRun {
public:
    HostRun(const HostOptions& options, RunRecord& run);
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    int Run();

private:
    bool OpenPage(int& status);
    bool WatchForHangs(int& status);
    bool Load(bool& started, int& status);
    void AfterTheCalls();
    void Teardown();
    // The probes of the browser window (and the input probe) as they stand now.
    void NoteProbeEnd();
    // The record as it stands, as a run cut short now, to the judge.
    void SendSnapshot();
    // What the plug-in wrote on standard output, with the steps' lines in their places, as
    // the judge read it from the pipe that this process's standard output is.
    std::string TakeTrace();
    int FinishRun(const EarlyEnd* pEarly);

    const HostOptions& options;
    RunRecord& run;
    const bool outOfProcess;
    // Made in this order, so that each ends before what it uses.
    BrowserWindow window;
    Observations observations;
    ShotsFolder shots;
    DialogAnswerer answerer;
    InputMonitor input;
    MessageWatch watch;
    InputProbe inputProbe;
    RecordingBrowser browser;
    LogMark logMark;
    LogGrowth logGrowth;
    ThreadProbe probe;
    std::unique_ptr<EarlyEndWatch> pEarlyEnd;
    Watchdog watchdog;
    std::unique_ptr<PluginUnderTest> pPlugin;
    std::unique_ptr<PluginSurvival> pSurvival;
};

HostRun::HostRun(const HostOptions& optionsIn, RunRecord& runIn)
    : options(optionsIn),
      run(runIn),
      outOfProcess(optionsIn.processModel == ProcessModel::Out),
      shots(optionsIn.shotsDir, runIn.windows, optionsIn.processModel == ProcessModel::Out),
      answerer(observations, optionsIn.answers, optionsIn.shotsDir.empty() ? nullptr : &shots,
               runIn.windows, ReadDialogTemplates(runIn.plugin.path, DialogTestTemplateIds())),
      input(observations, answerer),
      watch(observations, answerer, [this]() { return PluginWorkNow(observations); }),
      logMark(MarkLog()) {}

int HostRun::Run() {
    int status = kExitNotRun;
    bool started = false;
    if (!OpenPage(status) || !WatchForHangs(status) || !Load(started, status)) return status;
    SendSnapshot();
    if (started)
        RunInstance(options, *pPlugin, browser, window, observations, answerer, run,
                    [this]() { SendSnapshot(); });
    SendSnapshot();
    AfterTheCalls();
    Teardown();
    pEarlyEnd->ClaimOrWait();
    status = FinishRun(nullptr);
    // Threads of a plug-in left loaded here run on into the end of the process, where the C
    // runtime's own end (its heap destroyed as its DLL detaches) makes any call they make into
    // this program fault, and the verdict's status is lost (a loaded machine saw 0). Once the
    // reports are out, the process ends at once, as an early end does.
    if (pPlugin && pPlugin->LeftLoadedHere()) {
        std::fflush(stdout);
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    }
    return status;
}

// Out of process the plug-in process makes the plug-in window in this page.
bool HostRun::OpenPage(int& status) {
    if (!window.Create(options.window, "testhost - " + run.plugin.fileName, !outOfProcess)) {
        status = NotRun(options, "cannot create the browser window (is there a display?)");
        return false;
    }
    run.windows.browser = window.Handle();
    // Only the run destroys the browser window; in process and out the plug-in's calls run
    // while this thread dispatches, so the call is known here.
    window.OnDestroyedByOther([this]() {
        run.browserWindowDestroyed = true;
        run.browserWindowDestroyedDuring = InnermostPluginCall(observations);
    });
    run.windows.desktop = GetDesktopWindow();
    run.screenRect = ScreenRectOf(GetDesktopWindow());
    run.browserRect = ScreenRectOf(window.Handle());
    if (!answerer.Start() || !input.Start() || !watch.Install()) {
        status = NotRun(options, "cannot watch the desktop: a window or input hook was refused");
        return false;
    }
    if (options.answers.manual && options.displayUnseen && options.runTimeoutSeconds == 0) {
        Say("--answer manual, but nobody can see this display (" + Narrow(kVisibleDisplayVariable) +
            "=0), so nobody can answer the dialogs there: the run ends at testhost's run "
            "limit of " +
            std::to_string(RunLimitSeconds(options)) +
            " s (--run-timeout sets another); to answer them yourself, run on your own "
            "display (TESSAVOK_USE_DISPLAY=1 with DISPLAY set)");
    } else if (options.answers.manual) {
        Say("answer the dialogs yourself; the report follows when the calls return");
    }
    if (options.inputProbe &&
        !inputProbe.Start(window.Handle(), [this]() { return DialogTestPause(observations); })) {
        status =
            NotRun(options, "cannot start the input probe: a hook, window or thread was refused");
        return false;
    }
    // The plug-in process reads it as it starts.
    run.inputDetached = options.detachInput;
    if (options.detachInput) SetEnvironmentVariableW(seam::kDetachInputVariable, L"1");
    return true;
}

bool HostRun::WatchForHangs(int& status) {
    pEarlyEnd.reset(new EarlyEndWatch([this](const EarlyEnd& end) { return FinishRun(&end); }));
    int limitSeconds = RunLimitSeconds(options);
    bool armed =
        limitSeconds == 0 || watchdog.Arm(static_cast<DWORD>(limitSeconds) * 1000, [this]() {
            pEarlyEnd->End(RunLimitEnd(options, observations.InnermostCallName()));
        });
    window.AnswerProbes(&probe);
    // The judge hears the window answer: a browser process whose thread went silent stops
    // the beats, however it went silent.
    if (!options.browserProcess.empty()) probe.OnAnswered(stream::SendBeat, kBeatPeriodMs);
    DWORD hangTimeoutMs = static_cast<DWORD>(options.hangTimeoutSeconds) * 1000;
    armed = armed && probe.Start(window.Handle(), outOfProcess ? 0 : hangTimeoutMs, [this](DWORD) {
        pEarlyEnd->End(InProcessHangEnd(options, observations.InnermostCallName()));
    });
    armed = armed && logGrowth.Start(logMark);
    if (!armed) {
        TakeTrace();
        status = NotRun(options, "cannot start the threads that watch for a run that hangs");
        return false;
    }
    return true;
}

// Loading is a stage of the plug-in's like any other: once its code has run (in process
// DllMain, out of process NP_Initialize asked for), or when it hung or faulted where the
// cause shows, a failure is the plug-in's, with the report; false, with the status, for a run
// that never began.
bool HostRun::Load(bool& started, int& status) {
    Say(outOfProcess ? "loading " + run.plugin.path + " in a plug-in process"
                     : "loading " + run.plugin.path);
    pPlugin.reset(new PluginUnderTest(options.processModel, browser));
    // Out of process the plug-in process watches the plug-in's thread and tells this watch.
    if (pPlugin->Remote() != nullptr) pPlugin->Remote()->SetWindowNotes(&watch);
    pSurvival.reset(new PluginSurvival(observations, options.hangTimeoutSeconds));
    pSurvival->WatchFromStart(*pPlugin);
    std::string error;
    bool loaded = pPlugin->Load(run.plugin.path, error);
    pSurvival->Arm(true);
    started = loaded && pPlugin->Start(browser.Table(), error);
    if (started) {
        run.tracedCalls.push_back("NP_Initialize");
        // Known from now on, for a report of a run that ends before its calls return.
        run.pluginProcess = pPlugin->ProcessId();
        if (outOfProcess) Say("the plug-in runs in process " + std::to_string(run.pluginProcess));
        return true;
    }
    Problem cause;
    bool named = pSurvival->FailedStartCause(cause);
    if (!pPlugin->HasRun() && !named) {
        pPlugin->Unload();
        watchdog.Disarm();
        status = NotRun(options, error, false, kExitNotRun, TakeTrace());
        return false;
    }
    // Out of process the failure is most often the pipe's fault, which NoteProcesses gives
    // again: the same value, so it stays one problem.
    bool atSeam = pPlugin->Remote() != nullptr && error == pPlugin->Remote()->Fault();
    run.problems.push_back(
        named ? cause : Problem::Said(atSeam ? ProblemKind::Seam : ProblemKind::Load, error));
    return true;
}

void HostRun::AfterTheCalls() {
    pSurvival->Arm(false);
    pSurvival->Settle(window.Handle(), run);
    pPlugin->Unload();
    if (!pPlugin->ShutdownProblem().empty())
        run.problems.push_back(Problem::Said(ProblemKind::Shutdown, pPlugin->ShutdownProblem()));
    run.windowsLeftOpen = pPlugin->WindowsLeftOpen();
    run.timersLeft = pPlugin->TimersLeft();
    // In process the browser's own look after each call has named them already.
    if (pPlugin->Remote() != nullptr) {
        for (const SharedStateChange& change : pPlugin->Remote()->SharedStateChanges())
            run.problems.push_back(SharedStateProblem(change, PluginProcessName()));
    }
    run.afterCallsStartTick = GetTickCount();
    run.probesAnsweredAfterCalls = probe.AwaitAnswers(AnswersWantedAfterCalls(), kAfterCallsWaitMs);
    run.afterCallsEndTick = GetTickCount();
    run.browserEnabledAfterCalls = IsWindowEnabled(window.Handle()) != FALSE;
    probe.Stop();
    inputProbe.Stop();
    NoteProbeEnd();
    watchdog.Disarm();
    NoteBrowserErrors(browser, run);
    NoteProcesses(*pPlugin, browser, run);
    run.quitPostedDuring = CallsThatPostedQuit();
}

// The answerer takes the notes still queued (the last dialog's close) before it stops. The
// browser goes with its window, and leaves before it, so that a thread of the plug-in's left
// running that waits for the window to go finds no browser after it: each call it makes then
// is refused and counted, and it is given a moment to make them.
void HostRun::Teardown() {
    watch.Remove();
    input.Stop();
    answerer.Stop();
    browser.Leave();
    window.Destroy();
    if (pPlugin->LeftLoadedHere()) Sleep(kLateCallsMs);
}

void HostRun::NoteProbeEnd() {
    run.probeEndTick = GetTickCount();
    run.probeWaits = probe.Waits();
    run.inputProbe = inputProbe.Record();
}

// Runs on the thread of an early ending (the faulting thread, the console's handler thread,
// the watchdog's) as well as at the run's own end; early is the way the run was cut short.
int HostRun::FinishRun(const EarlyEnd* pEarly) {
    if (pEarly != nullptr) {
        // The browser window as probed until now: a stuck thread is seen not answering.
        NoteProbeEnd();
        if (!pEarly->interrupted) run.earlyEndTick = run.probeEndTick;
        // Cut short in the stretch after the calls (a thread of the plug-in faulting where
        // the DLL was), that stretch ends here.
        if (run.afterCallsStartTick != 0 && run.afterCallsEndTick == 0) {
            run.afterCallsEndTick = run.probeEndTick;
            run.probesAnsweredAfterCalls = probe.AwaitedAnswers();
        }
        // The close of the last dialog may still wait in the answerer's queue.
        answerer.TakeQueuedNotes(kQueuedNotesMs);
        run.interrupted = pEarly->interrupted;
        if (pEarly->runLimit) run.runLimitCause = pEarly->problem;
    }
    TakeRecord(run, TakeTrace(), logMark, logGrowth, observations, browser);
    // What an interrupted run, or one that testhost's limit ended, left undone is not the
    // plug-in's fault; any other early end's cause comes first, seen as the run began to end.
    bool judgeThePlugin = pEarly == nullptr || !(pEarly->interrupted || pEarly->runLimit);
    if (pEarly != nullptr && judgeThePlugin)
        run.problems.insert(run.problems.begin(),
                            Problem::Said(pEarly->kind, pEarly->problem, run.earlyEndTick));
    JudgeRecord(run, judgeThePlugin);
    std::string json = ReportJson(run);
    if (options.browserProcess.empty()) return ReportRun(options, json);
    stream::SendEvent(stream::EventKind::Ended, json);
    return run.judged.verdict.exitStatus;
}

std::string HostRun::TakeTrace() {
    // What the C runtime still holds goes into the pipe before the judge drains it.
    std::fflush(stdout);
    std::string trace;
    stream::SendEvent(stream::EventKind::TraceWanted, std::string(), &trace);
    return trace;
}

// The judge holds the trace: a snapshot carries none.
void HostRun::SendSnapshot() {
    if (options.browserProcess.empty()) return;
    RunRecord cut = run;
    cut.misuse = browser.Misuses();
    cut.misuseOfOtherKinds = browser.MisuseOfOtherKinds();
    cut.logLines = ReadAppendedLines(logMark);
    cut.logLineTicks = logGrowth.LineTicks();
    cut.observed = observations.Snapshot();
    cut.probeEndTick = GetTickCount();
    cut.probeWaits = probe.Waits();
    cut.inputProbe = inputProbe.Record();
    cut.earlyEndTick = cut.probeEndTick;
    JudgeRecord(cut, true);
    stream::SendEvent(stream::EventKind::Snapshot, ReportJson(cut));
}

// The run's problems, for the calls' listener, which the plug-in's calls reach on the
// browser's thread.
std::vector<Problem>* gRunProblems = nullptr;
SharedStateWatch gSharedState;

// Both wait for the judge's answer, so that what the plug-in wrote before has its place.
void TellJudgeOfCall(const std::string& now, const std::string& ended) {
    // This process's own: out of process the plug-in process looks at its own (PluginServer).
    if (!ended.empty() && gRunProblems != nullptr) {
        for (const SharedStateChange& change : gSharedState.Check(ended))
            gRunProblems->push_back(SharedStateProblem(change, BrowserProcessName()));
    }
    std::fflush(stdout);
    stream::SendProgress(now);
}

void TellJudgeOfStepLine(const std::string& line) {
    std::fflush(stdout);
    stream::SendEvent(stream::EventKind::TraceLine, line);
}

}  // namespace

int RunHost(const HostOptions& options) {
    if (!options.browserProcess.empty()) {
        std::string error;
        if (!stream::ConnectRecordStream(options.browserProcess, error)) {
            Say(error);
            return kExitNotRun;
        }
        stream::OnJudgesInterrupt(InterruptRun);
        OnPluginCallChange(TellJudgeOfCall);
        SendStepLinesTo(TellJudgeOfStepLine);
        TellJudgeOfFaults();
    }
    RunRecord run;
    int status = kExitNotRun;
    if (!BeginRecord(options, run, status)) return status;
    stream::SendEvent(stream::EventKind::Begin, std::to_string(run.startTick));
    gSharedState.Note();
    gRunProblems = &run.problems;
    HostRun host(options, run);
    status = host.Run();
    gRunProblems = nullptr;
    return status;
}
