#include "testhost/app/HostRun.h"

#include <windows.h>

#include <cstdio>

#include "testhost/base/LogFile.h"
#include "testhost/base/StdoutRedirect.h"
#include "testhost/browser/RecordingBrowser.h"
#include "testhost/check/Expectation.h"
#include "testhost/check/RunRecord.h"
#include "testhost/find/PeHeader.h"
#include "testhost/find/PluginFinder.h"
#include "testhost/load/PluginModule.h"
#include "testhost/page/BrowserWindow.h"
#include "testhost/page/EmbeddedPage.h"
#include "testhost/page/Watchdog.h"
#include "testhost/pictures/Pictures.h"
#include "testhost/report/Report.h"
#include "testhost/script/ScriptSteps.h"
#include "testhost/watch/DialogAnswerer.h"
#include "testhost/watch/InputMonitor.h"
#include "testhost/watch/MessageWatch.h"
#include "testhost/watch/Observations.h"

namespace {

// Longer than any automatic run takes; a person answering by hand has all the time needed.
const DWORD kRunTimeoutMs = 120000;

void Progress(const std::string& text) { std::fprintf(stderr, "testhost: %s\n", text.c_str()); }

int Fail(int status, const std::string& reason) {
    Progress(reason);
    return status;
}

RECT ScreenRectOf(HWND hwnd) {
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    return rect;
}

// The instance's life as a page with <embed type=... width=... height=...> gives it.
void RunInstance(const HostOptions& options, const NPPluginFuncs& plugin, RecordingBrowser& browser,
                 BrowserWindow& window, Observations& observations, DialogNotes& notes, RunRecord& run) {
    EmbeddedPage page(plugin, browser, run.plugin.entry.type, window.PluginRect());
    NPError result = page.New();
    if (result != NPERR_NO_ERROR) {
        run.problems.push_back("NPP_New failed with " + std::to_string(result));
        return;
    }
    result = page.SetWindow(window.PluginHandle());
    if (result != NPERR_NO_ERROR) run.problems.push_back("NPP_SetWindow failed with " + std::to_string(result));

    NPObject* pScriptable = nullptr;
    result = page.GetScriptable(pScriptable);
    if (result != NPERR_NO_ERROR || pScriptable == nullptr) {
        run.problems.push_back("the plug-in gave no scriptable object (NPP_GetValue returned " +
                               std::to_string(result) + ")");
        pScriptable = nullptr;
    }

    ScriptSteps steps(browser, pScriptable, observations, notes, window, options.reenter);
    run.steps = steps.Run(options.steps);
    if (pScriptable != nullptr) browser.ReleaseObject(pScriptable);

    result = page.Destroy();
    if (result != NPERR_NO_ERROR) run.problems.push_back("NPP_Destroy failed with " + std::to_string(result));
    if (pScriptable != nullptr && browser.IsLive(pScriptable)) {
        run.problems.push_back("the scriptable object outlived its instance (" +
                               std::to_string(browser.ReferenceCount(pScriptable)) + " references left)");
    }
}

// Reference and memory errors the browser counted while the plug-in ran.
void NoteBrowserErrors(const RecordingBrowser& browser, RunRecord& run) {
    if (browser.StrayReferenceCount() != 0) {
        run.problems.push_back("the plug-in retained or released " + std::to_string(browser.StrayReferenceCount()) +
                               " times an object that was gone");
    }
    if (browser.BadFreeCount() != 0) {
        run.problems.push_back("the plug-in freed " + std::to_string(browser.BadFreeCount()) +
                               " times memory the browser had not handed out");
    }
}

}  // namespace

int RunHost(const HostOptions& options) {
    RunRecord run;
    if (!FindPluginOrSay(options.pluginPath, options.mimeType, run.plugin)) return 2;
    run.hostArch = MachineName(HostMachine());
    run.answers = options.answers;
    run.reenter = options.reenter;
    run.startTick = GetTickCount();

    BrowserWindow window;
    if (!window.Create(options.window, "testhost - " + run.plugin.fileName)) {
        return Fail(2, "cannot create the browser window (is there a display?)");
    }
    run.windows.browser = window.Handle();
    run.windows.plugin = window.PluginHandle();
    run.screenRect = ScreenRectOf(GetDesktopWindow());
    run.browserRect = ScreenRectOf(window.Handle());
    run.pluginRect = ScreenRectOf(window.PluginHandle());

    Observations observations;
    ShotsFolder shots(options.shotsDir);
    DialogAnswerer answerer(observations, options.answers, options.shotsDir.empty() ? nullptr : &shots, run.windows);
    InputMonitor input(observations, answerer);
    MessageWatch watch(observations, answerer);
    if (!answerer.Start() || !input.Start() || !watch.Install()) {
        return Fail(2, "cannot watch the desktop: a window or input hook was refused");
    }
    if (options.answers.manual) Progress("answer the dialogs yourself; the report follows when the calls return");

    RecordingBrowser browser;
    LogMark logMark = MarkLog();
    StdoutCapture capture;
    Watchdog watchdog;
    bool armed = options.answers.manual || watchdog.Arm(kRunTimeoutMs, [&capture]() {
        std::string trace = capture.Stop();
        std::fwrite(trace.data(), 1, trace.size(), stdout);
        std::fflush(stdout);
        Progress("the run did not finish within " + std::to_string(kRunTimeoutMs / 1000) + " s; giving up");
    });
    if (!armed) {
        capture.Stop();
        return Fail(2, "cannot start the thread that ends a run that hangs");
    }

    Progress("loading " + run.plugin.path);
    PluginModule module;
    std::string error;
    if (!module.Load(run.plugin.path, error) || !module.Start(browser.Table(), error)) {
        watchdog.Disarm();
        std::string trace = capture.Stop();
        std::fwrite(trace.data(), 1, trace.size(), stdout);
        return Fail(2, error);
    }
    RunInstance(options, module.Callbacks(), browser, window, observations, answerer, run);
    module.Unload();
    watchdog.Disarm();
    run.trace = capture.Stop();
    NoteBrowserErrors(browser, run);

    // The answerer takes the notes still queued (the last dialog's close) before it stops.
    watch.Remove();
    input.Stop();
    answerer.Stop();
    window.Destroy();

    run.logLines = ReadAppendedLines(logMark);
    run.observed = observations.Snapshot();
    std::vector<std::string> problems = FindProblems(run);
    PrintReport(stdout, run, problems);
    std::fflush(stdout);

    if (!options.jsonPath.empty()) {
        std::string json = ReportJson(run, problems);
        FILE* pFile = std::fopen(options.jsonPath.c_str(), "wb");
        bool written = pFile != nullptr && std::fwrite(json.data(), 1, json.size(), pFile) == json.size();
        if (pFile != nullptr) written = std::fclose(pFile) == 0 && written;
        if (!written) return Fail(2, "cannot write the JSON report to " + options.jsonPath);
    }
    if (!options.shotsDir.empty()) Progress("pictures are in " + options.shotsDir);
    if (!problems.empty()) return Fail(1, "the plug-in misbehaved: " + problems.front());
    return 0;
}
