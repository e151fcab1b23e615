#include "testhost/app/HostRun.h"

#include <windows.h>

#include <cstdio>

#include "testhost/app/Bench.h"
#include "testhost/app/BrowserWindow.h"
#include "testhost/app/DialogAnswerer.h"
#include "testhost/app/Expectation.h"
#include "testhost/app/InputMonitor.h"
#include "testhost/app/LogFile.h"
#include "testhost/app/MessageWatch.h"
#include "testhost/app/Observations.h"
#include "testhost/app/PeHeader.h"
#include "testhost/app/PluginFinder.h"
#include "testhost/app/PluginModule.h"
#include "testhost/app/Report.h"
#include "testhost/app/RunRecord.h"
#include "testhost/app/ScriptSteps.h"
#include "testhost/app/TraceCapture.h"
#include "testhost/app/Watchdog.h"
#include "testhost/browser/RecordingBrowser.h"

namespace {

// Longer than any automatic run takes; a person answering by hand has all the time needed.
const DWORD kRunTimeoutMs = 120000;

void Progress(const std::string& text) { std::fprintf(stderr, "testhost: %s\n", text.c_str()); }

int Fail(int status, const std::string& reason) {
    Progress(reason);
    return status;
}

bool FindOrExplain(const HostOptions& options, FoundPlugin& plugin) {
    FinderResult found = FindPlugin(options.pluginPath, options.mimeType);
    for (const std::string& note : found.notes) Progress(note);
    if (!found.found) {
        Progress(found.error);
        return false;
    }
    plugin = found.plugin;
    return true;
}

RECT ScreenRectOf(HWND hwnd) {
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    return rect;
}

// The instance's life as a page with <embed type=... width=... height=...> gives it.
void RunInstance(const HostOptions& options, const NPPluginFuncs& plugin, RecordingBrowser& browser,
                 BrowserWindow& window, Observations& observations, DialogNotes& notes, RunRecord& run) {
    RECT place = window.PluginRect();
    std::string type = run.plugin.entry.type;
    std::string width = std::to_string(place.right - place.left);
    std::string height = std::to_string(place.bottom - place.top);
    char typeName[] = "type";
    char widthName[] = "width";
    char heightName[] = "height";
    char* argn[] = {typeName, widthName, heightName};
    char* argv[] = {&type[0], &width[0], &height[0]};

    NPP npp = browser.NewInstance();
    NPError result = plugin.newp(&type[0], npp, NP_EMBED, 3, argn, argv, nullptr);
    if (result != NPERR_NO_ERROR) {
        run.problems.push_back("NPP_New failed with " + std::to_string(result));
        browser.DeleteInstance(npp);
        return;
    }

    NPWindow npWindow = {};
    npWindow.window = window.PluginHandle();
    npWindow.x = place.left;
    npWindow.y = place.top;
    npWindow.width = static_cast<uint32_t>(place.right - place.left);
    npWindow.height = static_cast<uint32_t>(place.bottom - place.top);
    npWindow.clipRect.top = 0;
    npWindow.clipRect.left = 0;
    npWindow.clipRect.bottom = static_cast<uint16_t>(npWindow.height);
    npWindow.clipRect.right = static_cast<uint16_t>(npWindow.width);
    npWindow.type = NPWindowTypeWindow;
    result = plugin.setwindow(npp, &npWindow);
    if (result != NPERR_NO_ERROR) run.problems.push_back("NPP_SetWindow failed with " + std::to_string(result));

    NPObject* pScriptable = nullptr;
    result = plugin.getvalue(npp, NPPVpluginScriptableNPObject, &pScriptable);
    if (result != NPERR_NO_ERROR || pScriptable == nullptr) {
        run.problems.push_back("the plug-in gave no scriptable object (NPP_GetValue returned " +
                               std::to_string(result) + ")");
        pScriptable = nullptr;
    }

    ScriptSteps steps(browser, pScriptable, observations, notes, window, options.reenter);
    run.steps = steps.Run(options.steps);
    if (pScriptable != nullptr) browser.ReleaseObject(pScriptable);

    NPSavedData* pSaved = nullptr;
    result = plugin.destroy(npp, &pSaved);
    if (result != NPERR_NO_ERROR) run.problems.push_back("NPP_Destroy failed with " + std::to_string(result));
    if (pScriptable != nullptr && browser.IsLive(pScriptable)) {
        run.problems.push_back("the scriptable object outlived its instance (" +
                               std::to_string(browser.ReferenceCount(pScriptable)) + " references left)");
    }
    browser.DeleteInstance(npp);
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
    if (!FindOrExplain(options, run.plugin)) return 2;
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
    DialogAnswerer answerer(observations, options.answers, options.shotsDir, run.windows);
    InputMonitor input(observations, answerer);
    MessageWatch watch(observations, answerer);
    if (!answerer.Start() || !input.Start() || !watch.Install()) {
        return Fail(2, "cannot watch the desktop: a window or input hook was refused");
    }
    if (options.answers.manual) Progress("answer the dialogs yourself; the report follows when the calls return");

    RecordingBrowser browser;
    LogMark logMark = MarkLog(kDialogTestLogPath);
    TraceCapture capture;
    capture.Start();
    Watchdog watchdog;
    if (!options.answers.manual) {
        watchdog.Arm(kRunTimeoutMs, [&capture]() {
            std::string trace = capture.Stop();
            std::fwrite(trace.data(), 1, trace.size(), stdout);
            std::fflush(stdout);
            Progress("the run did not finish within " + std::to_string(kRunTimeoutMs / 1000) + " s; giving up");
        });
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

int RunBench(const HostOptions& options) {
    FoundPlugin plugin;
    if (!FindOrExplain(options, plugin)) return 2;
    return RunBenchmark(plugin.path);
}
