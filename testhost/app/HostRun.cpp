#include "testhost/app/HostRun.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "testhost/app/EarlyEnd.h"
#include "testhost/base/LogFile.h"
#include "testhost/base/LogGrowth.h"
#include "testhost/base/PluginCalls.h"
#include "testhost/base/StdoutRedirect.h"
#include "testhost/base/WidePath.h"
#include "testhost/base/Writability.h"
#include "testhost/browser/RecordingBrowser.h"
#include "testhost/check/ExitStatus.h"
#include "testhost/check/Expectation.h"
#include "testhost/check/RunRecord.h"
#include "testhost/check/Stalls.h"
#include "testhost/check/Verdict.h"
#include "testhost/find/DialogTemplates.h"
#include "testhost/find/PeHeader.h"
#include "testhost/find/PluginFinder.h"
#include "testhost/app/PluginSurvival.h"
#include "testhost/load/PluginUnderTest.h"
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

void Progress(const std::string& text) {
    std::fprintf(stderr, "testhost: %s\n", text.c_str());
}

// Long enough for a few probes to come back from a thread that dispatches.
const DWORD kAfterCallsWaitMs = 1000;
// How long a run cut short waits for the answerer to take its queued notes; it may be stuck.
const DWORD kQueuedNotesMs = 1000;

bool WriteJsonFile(const std::string& path, const std::string& json) {
    FILE* pFile = _wfopen(Widen(path).c_str(), L"wb");
    bool written =
        pFile != nullptr && std::fwrite(json.data(), 1, json.size(), pFile) == json.size();
    if (pFile != nullptr) written = std::fclose(pFile) == 0 && written;
    return written;
}

// A run that ends before it began: the reason goes to standard error (unless said already)
// and, so that an older report there does not stand for this run, to the JSON report.
int NotRun(const HostOptions& options, const std::string& reason, bool said = false,
           int status = kExitNotRun) {
    if (!said) Progress(reason);
    if (!options.jsonPath.empty()) WriteJsonFile(options.jsonPath, NotRunJson(reason, status));
    return status;
}

// The outputs asked for must be writable before anything runs; empty when they are.
std::string WhyOutputsCannotBeWritten(const HostOptions& options) {
    if (!options.jsonPath.empty()) {
        std::string why = WhyFileCannotBeWritten(options.jsonPath);
        if (!why.empty())
            return "the JSON report " + options.jsonPath + " cannot be written: " + why;
    }
    if (!options.shotsDir.empty()) {
        std::string why = WhyFolderCannotBeFilled(options.shotsDir);
        if (!why.empty())
            return "the pictures' folder " + options.shotsDir + " cannot be written: " + why;
    }
    return std::string();
}

RECT ScreenRectOf(HWND hwnd) {
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    return rect;
}

void NoteTracedCalls(const EmbeddedPage& page, RunRecord& run) {
    run.tracedCalls.insert(run.tracedCalls.end(), page.CallsMade().begin(), page.CallsMade().end());
}

// The instance's life as a page with <embed type=... width=... height=...> gives it.
void RunInstance(const HostOptions& options, PluginUnderTest& plugin, RecordingBrowser& browser,
                 BrowserWindow& window, Observations& observations, DialogNotes& notes,
                 RunRecord& run) {
    EmbeddedPage page(plugin.Callbacks(), browser, run.plugin.entry.type, window.PluginRect());
    NPError result = page.New();
    if (result != NPERR_NO_ERROR) {
        run.problems.push_back("NPP_New failed with " + std::to_string(result));
        NoteTracedCalls(page, run);
        return;
    }
    result = page.SetWindow(plugin.WindowForSetWindow(window.Handle(), window.PluginHandle()));
    if (result != NPERR_NO_ERROR)
        run.problems.push_back("NPP_SetWindow failed with " + std::to_string(result));
    run.windows.plugin = plugin.PluginWindow(page.Instance(), window.PluginHandle());
    run.pluginRect = ScreenRectOf(run.windows.plugin);

    NPObject* pScriptable = nullptr;
    result = page.GetScriptable(pScriptable);
    if (result != NPERR_NO_ERROR || pScriptable == nullptr) {
        run.problems.push_back("the plug-in gave no scriptable object (NPP_GetValue returned " +
                               std::to_string(result) + ")");
        pScriptable = nullptr;
    }

    ScriptSteps steps(browser, pScriptable, observations, notes, window, options.reenter);
    run.steps = steps.Run(options.steps);
    if (pScriptable != nullptr) {
        PluginCall call("releasing the scriptable object");
        browser.ReleaseObject(pScriptable);
    }

    result = page.Destroy();
    NoteTracedCalls(page, run);
    if (result != NPERR_NO_ERROR)
        run.problems.push_back("NPP_Destroy failed with " + std::to_string(result));
    if (pScriptable != nullptr && browser.IsLive(pScriptable)) {
        run.problems.push_back("the scriptable object outlived its instance (" +
                               std::to_string(browser.ReferenceCount(pScriptable)) +
                               " references left)");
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
    // A hang or an end of the process is the cause the pipe's fault only reflects.
    std::string cause = DescribePluginProcessEnd(run.pluginEnd, run.hangTimeoutSeconds);
    if (cause.empty()) cause = run.seamFault;
    // A start that failed put the same cause among the problems already.
    bool known = std::find(run.problems.begin(), run.problems.end(), cause) != run.problems.end();
    if (!cause.empty() && !known) run.problems.insert(run.problems.begin(), cause);
}

// Reference and memory errors the browser counted while the plug-in ran.
void NoteBrowserErrors(const RecordingBrowser& browser, RunRecord& run) {
    if (browser.StrayReferenceCount() != 0) {
        run.problems.push_back("the plug-in retained or released " +
                               std::to_string(browser.StrayReferenceCount()) +
                               " times an object that was gone");
    }
    if (browser.BadFreeCount() != 0) {
        run.problems.push_back("the plug-in freed " + std::to_string(browser.BadFreeCount()) +
                               " times memory the browser had not handed out");
    }
}

// Gathers what the run left (the trace, the log lines, the observations), then prints the
// report and writes the JSON report; early is the way the run was cut short, if it was.
// Returns the exit status.
int Conclude(const HostOptions& options, RunRecord& run, StdoutCapture& capture,
             const LogMark& logMark, const LogGrowth& logGrowth, const Observations& observations,
             const RecordingBrowser& browser, const EarlyEnd* pEarly) {
    run.trace = capture.Stop();
    // Out of process the plug-in process tells this browser of the misuse it saw.
    run.misuse = browser.Misuses();
    run.logLines = ReadAppendedLines(logMark);
    run.logLineTicks = logGrowth.LineTicks();
    run.observed = observations.Snapshot();
    std::vector<std::string> problems;
    if (pEarly != nullptr && (pEarly->interrupted || pEarly->runLimit)) {
        // What an interrupted run, or one that testhost's limit ended, left undone is not the
        // plug-in's fault.
        run.interrupted = pEarly->interrupted;
        if (pEarly->runLimit) run.runLimitCause = pEarly->problem;
        problems = pEarly->runLimit ? ProblemsSeenBeforeTheLimit(run) : run.problems;
    } else {
        if (pEarly != nullptr) run.problems.insert(run.problems.begin(), pEarly->problem);
        problems = FindProblems(run);
    }
    // The timeline is drawn from the JSON report, so it shows what the report says.
    std::string json = ReportJson(run, problems);
    std::string timelineFailure;
    if (!options.shotsDir.empty() &&
        !SaveTimelinePicture(options.shotsDir, json, timelineFailure)) {
        run.observed.outputFailures.push_back(timelineFailure);
        json = ReportJson(run, problems);
    }
    PrintReport(stdout, run, problems);
    std::fflush(stdout);

    Verdict verdict = JudgeRun(run, problems);
    if (!options.jsonPath.empty() && !WriteJsonFile(options.jsonPath, json)) {
        Progress("cannot write the JSON report to " + options.jsonPath);
        return kExitNotRun;
    }
    for (const std::string& failure : run.observed.outputFailures)
        Progress("output not written: " + failure);
    if (!options.shotsDir.empty() && run.observed.outputFailures.empty())
        Progress("pictures are in " + options.shotsDir);
    if (run.interrupted) return verdict.exitStatus;  // said by the ending itself
    if (!run.runLimitCause.empty() && problems.empty()) {
        Progress("the run reached " + run.runLimitCause + "; no verdict on the plug-in");
        return verdict.exitStatus;
    }
    if (!run.runLimitCause.empty())
        Progress("the run reached " + run.runLimitCause + "; judged on what was seen before it");
    if (!problems.empty()) {
        Progress("the plug-in misbehaved: " + EscapeControls(problems.front()));
    } else if (!run.logUnwritable.empty()) {
        Progress(std::string(kEventLogPath) + " cannot be written (" + run.logUnwritable +
                 "), so the log was not judged");
    }
    return verdict.exitStatus;
}

}  // namespace

int RunHost(const HostOptions& options) {
    RunRecord run;
    FinderResult found = FindPluginOrSay(options.pluginPath, options.mimeType);
    if (!found.found) return NotRun(options, found.error, true);
    run.plugin = found.plugin;
    std::string unwritable = WhyOutputsCannotBeWritten(options);
    if (!unwritable.empty()) return NotRun(options, unwritable);
    run.logUnwritable = WhyFileCannotBeWritten(kEventLogPath);
    if (!run.logUnwritable.empty()) {
        Progress(
            std::string(kEventLogPath) + " cannot be written: " + run.logUnwritable +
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

    // Out of process the plug-in process makes the plug-in window in this page.
    bool outOfProcess = options.processModel == ProcessModel::Out;
    BrowserWindow window;
    if (!window.Create(options.window, "testhost - " + run.plugin.fileName, !outOfProcess)) {
        return NotRun(options, "cannot create the browser window (is there a display?)");
    }
    run.windows.browser = window.Handle();
    run.screenRect = ScreenRectOf(GetDesktopWindow());
    run.browserRect = ScreenRectOf(window.Handle());

    Observations observations;
    ShotsFolder shots(options.shotsDir);
    DialogAnswerer answerer(observations, options.answers,
                            options.shotsDir.empty() ? nullptr : &shots, run.windows,
                            ReadDialogTemplates(run.plugin.path, DialogTestTemplateIds()));
    InputMonitor input(observations, answerer);
    MessageWatch watch(observations, answerer);
    if (!answerer.Start() || !input.Start() || !watch.Install()) {
        return NotRun(options, "cannot watch the desktop: a window or input hook was refused");
    }
    if (options.answers.manual)
        Progress("answer the dialogs yourself; the report follows when the calls return");
    InputProbe inputProbe;
    if (options.inputProbe && !inputProbe.Start(window.Handle(), [&observations]() {
            return DialogTestPause(observations);
        })) {
        return NotRun(options,
                      "cannot start the input probe: a hook, window or thread was refused");
    }
    // The plug-in process reads it as it starts.
    run.inputDetached = options.detachInput;
    if (options.detachInput) SetEnvironmentVariableW(seam::kDetachInputVariable, L"1");

    RecordingBrowser browser;
    LogMark logMark = MarkLog();
    LogGrowth logGrowth;
    StdoutCapture capture;
    ThreadProbe probe;
    EarlyEndWatch earlyEnd([&](const EarlyEnd& end) {
        // The browser window as probed until now: a stuck thread is seen not answering.
        run.probeEndTick = GetTickCount();
        run.probeWaits = probe.Waits();
        run.inputProbe = inputProbe.Record();
        if (!end.interrupted) run.earlyEndTick = run.probeEndTick;
        // Cut short in the stretch after the calls (a thread of the plug-in faulting where
        // the DLL was), that stretch ends here.
        if (run.afterCallsStartTick != 0 && run.afterCallsEndTick == 0) {
            run.afterCallsEndTick = run.probeEndTick;
            run.probesAnsweredAfterCalls = probe.AwaitedAnswers();
        }
        // The close of the last dialog may still wait in the answerer's queue.
        answerer.TakeQueuedNotes(kQueuedNotesMs);
        return Conclude(options, run, capture, logMark, logGrowth, observations, browser, &end);
    });
    Watchdog watchdog;
    int runLimitSeconds = RunLimitSeconds(options);
    bool armed =
        runLimitSeconds == 0 || watchdog.Arm(static_cast<DWORD>(runLimitSeconds) * 1000, [&]() {
            std::string during = observations.InnermostCallName();
            if (during.empty()) during = CurrentPluginStage();
            earlyEnd.End({kExitRunLimit, false,
                          "testhost's run limit of " + std::to_string(runLimitSeconds) + " s" +
                              (options.runTimeoutSeconds != 0
                                   ? " (--run-timeout)"
                                   : " (for these steps; --run-timeout sets it)") +
                              (during.empty() ? std::string() : " during " + during),
                          true});
        });
    // In process a plug-in that dispatches nothing holds the browser window's own thread, and
    // nothing the browser does can end the call.
    window.AnswerProbes(&probe);
    DWORD hangTimeoutMs = static_cast<DWORD>(options.hangTimeoutSeconds) * 1000;
    armed = armed && probe.Start(window.Handle(), outOfProcess ? 0 : hangTimeoutMs, [&](DWORD) {
        std::string call = observations.InnermostCallName();
        if (call.empty()) call = CurrentPluginStage();
        earlyEnd.End({kExitMisbehaved, false,
                      "plug-in hung " +
                          (call.empty() ? std::string("outside any call") : "during " + call) +
                          ": it holds the browser's own thread, whose window did not answer for "
                          "longer than " +
                          std::to_string(options.hangTimeoutSeconds) +
                          " s (--hang-timeout); in process nothing can end the call"});
    });
    armed = armed && logGrowth.Start(logMark);
    if (!armed) {
        capture.Stop();
        return NotRun(options, "cannot start the threads that watch for a run that hangs");
    }

    Progress(outOfProcess ? "loading " + run.plugin.path + " in a plug-in process"
                          : "loading " + run.plugin.path);
    PluginUnderTest plugin(options.processModel, browser);
    // Out of process the plug-in process watches the plug-in's thread and tells this watch.
    if (plugin.Remote() != nullptr) plugin.Remote()->SetWindowNotes(&watch);
    PluginSurvival survival(observations, options.hangTimeoutSeconds);
    survival.WatchFromStart(plugin);
    std::string error;
    bool loaded = plugin.Load(run.plugin.path, error);
    survival.Arm(true);
    bool started = loaded && plugin.Start(browser.Table(), error);
    if (!started) {
        // Loading is a stage of the plug-in's like any other: once its code has run (in
        // process DllMain, out of process NP_Initialize asked for), or when it hung or
        // faulted where the cause shows, the failure is the plug-in's, with the report.
        std::string cause = survival.FailedStartCause();
        if (!plugin.HasRun() && cause.empty()) {
            plugin.Unload();
            watchdog.Disarm();
            std::string trace = capture.Stop();
            std::fwrite(trace.data(), 1, trace.size(), stdout);
            return NotRun(options, error, false, kExitNotRun);
        }
        run.problems.push_back(cause.empty() ? error : cause);
    }
    if (started) {
        run.tracedCalls.push_back("NP_Initialize");
        if (outOfProcess)
            Progress("the plug-in runs in process " + std::to_string(plugin.ProcessId()));
        RunInstance(options, plugin, browser, window, observations, answerer, run);
    }
    survival.Arm(false);
    survival.Settle(window.Handle(), run);
    plugin.Unload();
    if (!plugin.ShutdownProblem().empty()) run.problems.push_back(plugin.ShutdownProblem());
    run.afterCallsStartTick = GetTickCount();
    run.probesAnsweredAfterCalls = probe.AwaitAnswers(AnswersWantedAfterCalls(), kAfterCallsWaitMs);
    run.afterCallsEndTick = GetTickCount();
    run.browserEnabledAfterCalls = IsWindowEnabled(window.Handle()) != FALSE;
    probe.Stop();
    run.probeEndTick = GetTickCount();
    run.probeWaits = probe.Waits();
    inputProbe.Stop();
    run.inputProbe = inputProbe.Record();
    watchdog.Disarm();
    NoteBrowserErrors(browser, run);
    NoteProcesses(plugin, browser, run);

    // The answerer takes the notes still queued (the last dialog's close) before it stops.
    watch.Remove();
    input.Stop();
    answerer.Stop();
    window.Destroy();
    earlyEnd.ClaimOrWait();
    return Conclude(options, run, capture, logMark, logGrowth, observations, browser, nullptr);
}
