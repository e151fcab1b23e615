// The browser's side of the plug-in process, driving the real pluginhost.exe with the built
// plug-in: a whole instance life across the process, and each fault at the seam.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testhost/base/Owned.h"
#include "testhost/browser/RecordingBrowser.h"
#include "testhost/pluginprocess/PluginProcessWatch.h"
#include "testhost/pluginprocess/RemotePlugin.h"
#include "tests/support/BuiltFiles.h"
#include "testhost/base/StdoutRedirect.h"

namespace {

const char kPipeFaultVariable[] = "TESSAVOK_PIPE_FAULT";

std::string HostPath() {
    return ToWindowsPath(TESSAVOK_PLUGINHOST);
}

// A page window of this process for the plug-in window to live in.
class PageWindow {
public:
    PageWindow()
        : owned(CreateWindowExA(0, "STATIC", "page", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr)) {}
    HWND Handle() const { return owned.Get(); }

private:
    OwnedWindow owned;
};

// Sets the fault for the plug-in processes started while it lives.
class PipeFaultScope {
public:
    explicit PipeFaultScope(const char* stage) {
        SetEnvironmentVariableA(kPipeFaultVariable, stage);
    }
    ~PipeFaultScope() { SetEnvironmentVariableA(kPipeFaultVariable, nullptr); }
};

struct Embedded {
    NPP npp = nullptr;
    NPError newResult = NPERR_GENERIC_ERROR;
    NPError windowResult = NPERR_GENERIC_ERROR;
    NPError valueResult = NPERR_GENERIC_ERROR;
    NPObject* pScriptable = nullptr;
    NPWindow window = {};
};

Embedded Embed(RemotePlugin& remote, RecordingBrowser& browser, HWND page) {
    Embedded embedded;
    char type[] = "application/duvodad-tessavok";
    embedded.npp = browser.NewInstance();
    embedded.newResult =
        remote.Callbacks().newp(type, embedded.npp, NP_EMBED, 0, nullptr, nullptr, nullptr);
    if (embedded.newResult != NPERR_NO_ERROR) return embedded;
    embedded.window.window = page;
    embedded.window.x = 24;
    embedded.window.y = 48;
    embedded.window.width = 400;
    embedded.window.height = 300;
    embedded.window.clipRect.right = 400;
    embedded.window.clipRect.bottom = 300;
    embedded.window.type = NPWindowTypeWindow;
    embedded.windowResult = remote.Callbacks().setwindow(embedded.npp, &embedded.window);
    embedded.valueResult = remote.Callbacks().getvalue(embedded.npp, NPPVpluginScriptableNPObject,
                                                       &embedded.pScriptable);
    return embedded;
}

// What one instance life across the process showed; read while the plug-in's standard output
// is captured, checked once it is not (a failing check prints to the same stdout).
struct LifeSeen {
    std::string loadError;
    std::string startError;
    DWORD processId = 0;
    NPError newResult = NPERR_GENERIC_ERROR;
    NPError windowResult = NPERR_GENERIC_ERROR;
    NPError valueResult = NPERR_GENERIC_ERROR;
    bool gotScriptable = false;
    HWND pluginWindow = nullptr;
    HWND pluginWindowParent = nullptr;
    DWORD pluginWindowProcess = 0;
    LONG pluginWindowWidth = 0;
    size_t getValueCalls = 0;
    size_t userAgentCalls = 0;
    uint32_t windowReferencesDuring = 0;
    bool hasTestDlg = false;
    bool hasLowerCase = true;
    bool defaultAnswered = false;
    std::string defaultText;
    bool defaultTextIsBrowserMemory = false;
    NPError destroyResult = NPERR_GENERIC_ERROR;
    std::string fault = "not read";
    bool hasPluginLedger = false;
    std::string pluginLedger;
    std::string browserLedger;
    uint32_t windowReferencesAfter = 0;
    DWORD exitCode = 0;
    bool endedByBrowser = true;
    std::string trace;
};

LifeSeen LiveOnce(RecordingBrowser& browser, HWND page) {
    LifeSeen seen;
    StdoutCapture capture;
    RemotePlugin remote(browser);
    if (!remote.Load(BuiltPluginPath(), seen.loadError, HostPath())) return seen;
    if (!remote.Start(browser.Table(), seen.startError)) return seen;
    seen.processId = remote.ProcessId();

    Embedded embedded = Embed(remote, browser, page);
    seen.newResult = embedded.newResult;
    seen.windowResult = embedded.windowResult;
    seen.valueResult = embedded.valueResult;
    seen.gotScriptable = embedded.pScriptable != nullptr;
    if (seen.newResult != NPERR_NO_ERROR || !seen.gotScriptable) return seen;

    seen.pluginWindow = remote.PluginWindow(embedded.npp);
    seen.pluginWindowParent = GetParent(seen.pluginWindow);
    GetWindowThreadProcessId(seen.pluginWindow, &seen.pluginWindowProcess);
    RECT rect = {};
    GetWindowRect(seen.pluginWindow, &rect);
    seen.pluginWindowWidth = rect.right - rect.left;
    seen.getValueCalls = browser.Count("getvalue");
    seen.userAgentCalls = browser.Count("uagent");
    seen.windowReferencesDuring = browser.ReferenceCount(browser.WindowObject());

    seen.hasTestDlg = browser.HasMethod(embedded.pScriptable, "TestDlg");
    seen.hasLowerCase = browser.HasMethod(embedded.pScriptable, "testdlg");
    NPVariant result;
    seen.defaultAnswered = browser.InvokeDefault(embedded.pScriptable, nullptr, 0, &result);
    if (NPVARIANT_IS_STRING(result)) {
        seen.defaultText.assign(result.value.stringValue.UTF8Characters,
                                result.value.stringValue.UTF8Length);
        seen.defaultTextIsBrowserMemory =
            browser.IsOutstandingBlock(result.value.stringValue.UTF8Characters);
    }
    browser.ReleaseVariantValue(&result);
    browser.ReleaseObject(embedded.pScriptable);

    NPSavedData* pSaved = nullptr;
    seen.destroyResult = remote.Callbacks().destroy(embedded.npp, &pSaved);
    browser.DeleteInstance(embedded.npp);
    remote.Unload();

    seen.fault = remote.Fault();
    seen.hasPluginLedger = remote.HasPluginLedger();
    seen.pluginLedger = remote.PluginLedger().Text();
    seen.browserLedger = remote.BrowserLedger().Text();
    seen.windowReferencesAfter = browser.ReferenceCount(browser.WindowObject());
    seen.exitCode = remote.Process().ExitCode();
    seen.endedByBrowser = remote.Process().EndedByBrowser();
    seen.trace = capture.Text();
    return seen;
}

TEST(RemotePluginTest, AnInstanceLivesInThePluginProcessAndEverythingEndsBalanced) {
    PageWindow page;
    ASSERT_NE(page.Handle(), nullptr);
    RecordingBrowser browser;
    LifeSeen seen = LiveOnce(browser, page.Handle());
    ASSERT_EQ(seen.loadError, "");
    ASSERT_EQ(seen.startError, "");
    EXPECT_NE(seen.processId, GetCurrentProcessId());
    ASSERT_EQ(seen.newResult, NPERR_NO_ERROR);
    EXPECT_EQ(seen.windowResult, NPERR_NO_ERROR);
    EXPECT_EQ(seen.valueResult, NPERR_NO_ERROR);
    ASSERT_TRUE(seen.gotScriptable);

    // The plug-in window: a child of the page window, of the plug-in process.
    EXPECT_NE(seen.pluginWindow, nullptr);
    EXPECT_EQ(seen.pluginWindowParent, page.Handle());
    EXPECT_EQ(seen.pluginWindowProcess, seen.processId);
    EXPECT_EQ(seen.pluginWindowWidth, 400);

    // The plug-in asked for the window object and the user agent across the pipe.
    EXPECT_EQ(seen.getValueCalls, 1u);
    EXPECT_EQ(seen.userAgentCalls, 1u);
    EXPECT_EQ(seen.windowReferencesDuring, 2u) << "the browser's own and the stub's";

    EXPECT_TRUE(seen.hasTestDlg);
    EXPECT_FALSE(seen.hasLowerCase);
    EXPECT_TRUE(seen.defaultAnswered);
    EXPECT_EQ(seen.defaultText, "default method return val");
    EXPECT_TRUE(seen.defaultTextIsBrowserMemory) << "the string is the browser's memory now";
    EXPECT_EQ(seen.destroyResult, NPERR_NO_ERROR);

    EXPECT_EQ(seen.fault, "");
    EXPECT_TRUE(seen.hasPluginLedger);
    EXPECT_EQ(seen.pluginLedger,
              "0 live objects, 0 stubs, 0 proxies, 0 stray references, 0 memory blocks "
              "outstanding, 0 bad frees");
    EXPECT_EQ(seen.browserLedger,
              "1 live object, 0 stubs, 0 proxies, 0 stray references, 0 memory blocks outstanding, "
              "0 bad frees")
        << "the browser's own window object stays";
    EXPECT_EQ(seen.windowReferencesAfter, 1u);
    EXPECT_EQ(seen.exitCode, 0u);
    EXPECT_FALSE(seen.endedByBrowser);
    EXPECT_EQ(seen.trace,
              "============================\r\nNPP_New...\nNPP_SetWindow...\nNPP_GetValue(15)...\n"
              "ScriptablePluginObject default method called!\nNPP_Destroy...\n");
}

// Each way the seam can fail before or while the plug-in runs. The failing call returns at
// once with a reason naming the stage, and the plug-in process is gone afterwards.
struct SeamCase {
    const char* name;
    const char* fault;  // TESSAVOK_PIPE_FAULT, or null
    bool missingHost;
    bool missingDll;
    const char* failsAt;  // "load", "start", "new", "hasMethod"
    const char* reason;   // the start of Fault()
    bool endedByBrowser;
};

const SeamCase kSeamCases[] = {
    {"process_cannot_start", nullptr, true, false, "load", "cannot start the plug-in process ",
     false},
    {"library_cannot_load", nullptr, false, true, "load", "the plug-in process: ", false},
    {"process_ends_before_connecting", "connect", false, false, "load",
     "the plug-in process ended with code 3 before it connected", false},
    {"pipe_breaks_while_loading", "loading the plug-in", false, false, "load",
     "the pipe to the plug-in process broke during loading the plug-in; testhost ended the plug-in "
     "process",
     true},
    {"pipe_breaks_while_starting", "starting the plug-in", false, false, "start",
     "the pipe to the plug-in process broke during starting the plug-in; testhost ended the "
     "plug-in process",
     true},
    {"pipe_breaks_in_new", "NPP_New", false, false, "new",
     "the pipe to the plug-in process broke during NPP_New; testhost ended the plug-in process",
     true},
    {"pipe_breaks_in_script_call", "hasMethod", false, false, "hasMethod",
     "the pipe to the plug-in process broke during hasMethod; testhost ended the plug-in process",
     true},
};

class SeamFaultTest : public ::testing::TestWithParam<SeamCase> {};

TEST_P(SeamFaultTest, FailsAtOnceNamingTheStageAndLeavesNoProcess) {
    const SeamCase& c = GetParam();
    PipeFaultScope fault(c.fault);
    PageWindow page;
    RecordingBrowser browser;
    RemotePlugin remote(browser);
    std::string error;
    std::string failedAt;
    DWORD start = GetTickCount();
    std::unique_ptr<StdoutCapture> pCapture(
        new StdoutCapture);  // the plug-in's trace, not the test's

    std::string dll = c.missingDll ? "C:\\nowhere\\npNothing.dll" : BuiltPluginPath();
    std::string host = c.missingHost ? "C:\\nowhere\\pluginhost.exe" : HostPath();
    if (!remote.Load(dll, error, host)) {
        failedAt = "load";
    } else if (!remote.Start(browser.Table(), error)) {
        failedAt = "start";
    } else {
        Embedded embedded = Embed(remote, browser, page.Handle());
        if (embedded.newResult != NPERR_NO_ERROR) {
            failedAt = "new";
        } else if (!browser.HasMethod(embedded.pScriptable, "TestDlg")) {
            failedAt = "hasMethod";
        }
        if (embedded.newResult == NPERR_NO_ERROR) {
            NPSavedData* pSaved = nullptr;
            EXPECT_NE(remote.Callbacks().destroy(embedded.npp, &pSaved), NPERR_NO_ERROR)
                << "after the fault";
        }
    }
    remote.Unload();
    pCapture.reset();
    EXPECT_EQ(failedAt, c.failsAt);
    std::string reason = remote.Fault();
    EXPECT_EQ(reason.substr(0, std::string(c.reason).size()), c.reason) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos) << "one line";
    if (failedAt == "load") {
        EXPECT_EQ(error, reason);
    }
    if (c.missingDll) {
        EXPECT_NE(reason.find("npNothing.dll cannot be loaded"), std::string::npos) << reason;
    }
    EXPECT_LT(GetTickCount() - start, 8000u) << "no hang";
    if (!c.missingHost) {
        EXPECT_NE(remote.Process().ExitCode(), static_cast<DWORD>(STILL_ACTIVE))
            << "the process is gone";
        EXPECT_EQ(remote.Process().EndedByBrowser(), c.endedByBrowser);
    }
    // What the browser held for the process's proxies went with the process.
    EXPECT_EQ(remote.BrowserLedger().stubs, 0u);
    EXPECT_EQ(browser.ReferenceCount(browser.WindowObject()), 1u);
}

INSTANTIATE_TEST_SUITE_P(Seam, SeamFaultTest, ::testing::ValuesIn(kSeamCases),
                         [](const ::testing::TestParamInfo<SeamCase>& info) {
                             return std::string(info.param.name);
                         });

// The plug-in process checks its end of the seam too: pipes made by a process other than the
// browser it was told of are refused before anything crosses them.
TEST(PluginHostTest, RefusesPipesMadeByAnotherProcessThanItsBrowser) {
    std::string name = seam::PipeTransport::UniqueName();
    seam::PipeTransport squatter;  // this test's process, not the browser the command line names
    std::string error;
    ASSERT_TRUE(squatter.Listen(name, error)) << error;
    DWORD notThisProcess = GetCurrentProcessId() + 4;
    std::string commandHost = HostPath();
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::string commandLine =
        "\"" + commandHost + "\" --pipe " + name + " --browser " + std::to_string(notThisProcess);
    ASSERT_TRUE(CreateProcessA(commandHost.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &info));
    OwnedHandle thread(info.hThread);
    OwnedHandle process(info.hProcess);
    // It opens both pipes at once, finds the wrong process at their other end and ends, maybe
    // before this side has seen it connect; either way nothing crosses.
    squatter.AwaitPeer(process.Get(), info.dwProcessId, 10000, error);
    EXPECT_EQ(WaitForSingleObject(process.Get(), 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process.Get(), &code);
    EXPECT_EQ(code, 3u) << "the browser's pipes could not be opened";
    if (code == STILL_ACTIVE) TerminateProcess(process.Get(), 1);
}

// The browser's watch on a real plug-in process, with a short hang timeout.
const DWORD kShortHangTimeoutMs = 1000;

// The plug-in process with the watch on every wait of the browser's side, armed, as testhost
// runs it; the plug-in's standard output is captured while it lives.
class WatchedProcess {
public:
    WatchedProcess(RecordingBrowser& browser, const std::string& dll)
        : remote(browser), watch(remote.Process(), kShortHangTimeoutMs, nullptr) {
        pCapture.reset(new StdoutCapture);
        if (!remote.Load(dll, error, HostPath())) return;
        if (!watch.Start()) {
            error = "the watch did not start";
            return;
        }
        remote.AddWaitWatch(&watch);
        watch.Arm(true);
        started = remote.Start(browser.Table(), error);
    }
    ~WatchedProcess() { End(); }
    // Disarms the watch, ends the plug-in process and the capture.
    void End() {
        watch.Arm(false);
        remote.Unload();
        pCapture.reset();
    }
    bool Running() const {
        return WaitForSingleObject(remote.Process().Handle(), 0) == WAIT_TIMEOUT;
    }

    RemotePlugin remote;
    PluginProcessWatch watch;
    std::unique_ptr<StdoutCapture> pCapture;
    std::string error;
    bool started = false;
};

// A script call that blocks the plug-in process's main thread for ever: the watch finds it
// hung and ends the process before the call returns, not at the next request.
TEST(PluginProcessWatchTest, AHungProcessHasEndedWhenTheHungCallReturns) {
    PageWindow page;
    RecordingBrowser browser;
    WatchedProcess process(browser, ToWindowsPath(TESSAVOK_BLOCKING_PLUGIN));
    bool returned = true;
    bool runningAfterTheCall = true;
    if (process.started) {
        Embedded embedded = Embed(process.remote, browser, page.Handle());
        if (embedded.pScriptable != nullptr) {
            NPVariant result;
            returned = browser.Invoke(embedded.pScriptable, "TestDlg", nullptr, 0, &result);
            runningAfterTheCall = process.Running();
            browser.ReleaseObject(embedded.pScriptable);
        }
        NPSavedData* pSaved = nullptr;
        process.remote.Callbacks().destroy(embedded.npp, &pSaved);
        browser.DeleteInstance(embedded.npp);
    }
    PluginProcessEnd end = process.watch.End();
    std::vector<ProbeWait> waits = process.watch.PingWaits();
    process.End();
    ASSERT_TRUE(process.started) << process.error;
    EXPECT_FALSE(returned);
    EXPECT_EQ(end.kind, PluginProcessEnd::Kind::Hung);
    EXPECT_FALSE(runningAfterTheCall) << "the hung process still ran when its call returned";
    // The wait that made the hang is the last one kept, unanswered, reaching past the hang
    // timeout to the process's end: the timeline draws the pings rising to the hang line.
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.back().answeredTick, 0u);
    EXPECT_NE(waits.back().postedTick, 0u);
    EXPECT_GE(static_cast<long>(end.tick - waits.back().postedTick),
              static_cast<long>(kShortHangTimeoutMs));
}

// testhost busy between two waits (between two calls, say) dispatches nothing, so the answer
// to a ping sent before lies unread in its queue: a turn after a pause longer than the hang
// timeout reads it, answered when the plug-in process dispatched it, instead of finding the
// plug-in hung.
TEST(PluginProcessWatchTest, APauseOfTheBrowsersOwnBetweenTwoTurnsIsNoHang) {
    RecordingBrowser browser;
    WatchedProcess process(browser, BuiltPluginPath());
    std::string first = "not run";
    std::string second = "not run";
    bool running = false;
    if (process.started) {
        // Past the ping period, so this turn sends a ping; short of the pause that forgets.
        Sleep(PluginProcessWatch::kPingEveryMs + 50);
        first = process.watch.OnTurn();
        Sleep(kShortHangTimeoutMs + 1000);
        second = process.watch.OnTurn();
        running = process.Running();
    }
    PluginProcessEnd end = process.watch.End();
    process.End();
    ASSERT_TRUE(process.started) << process.error;
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "");
    EXPECT_EQ(end.kind, PluginProcessEnd::Kind::None);
    EXPECT_TRUE(running);
}

// The browser's thread descheduled between turns, as on a loaded machine: each turn comes
// more than half a second after the last.
class SlowTurns : public seam::WaitWatch {
public:
    static const DWORD kTurnGapMs = 600;
    // Past this, the call is given up: the watch did not find the hang.
    static const DWORD kGiveUpMs = 4 * kShortHangTimeoutMs;

    HANDLE Handle() override { return nullptr; }
    std::string OnSignalled() override { return std::string(); }
    std::string OnTurn() override {
        DWORD now = GetTickCount();
        if (firstTick == 0) firstTick = now;
        if (now - firstTick > kGiveUpMs) return "the watch did not find the hang";
        Sleep(kTurnGapMs);
        return std::string();
    }

private:
    DWORD firstTick = 0;
};

// A hung process is found however far apart the turns are: turns late on a loaded machine
// must neither forget the pings still waiting nor make the unanswered stretch look shorter.
TEST(PluginProcessWatchTest, AHangIsFoundThoughTheTurnsComeLate) {
    PageWindow page;
    RecordingBrowser browser;
    SlowTurns slow;  // outlives the process's channel, which holds it
    WatchedProcess process(browser, ToWindowsPath(TESSAVOK_BLOCKING_PLUGIN));
    bool returned = true;
    if (process.started) {
        Embedded embedded = Embed(process.remote, browser, page.Handle());
        if (embedded.pScriptable != nullptr) {
            process.remote.AddWaitWatch(&slow);
            NPVariant result;
            returned = browser.Invoke(embedded.pScriptable, "TestDlg", nullptr, 0, &result);
            browser.ReleaseObject(embedded.pScriptable);
        }
        NPSavedData* pSaved = nullptr;
        process.remote.Callbacks().destroy(embedded.npp, &pSaved);
        browser.DeleteInstance(embedded.npp);
    }
    PluginProcessEnd end = process.watch.End();
    std::string fault = process.remote.Fault();
    process.End();
    ASSERT_TRUE(process.started) << process.error;
    EXPECT_FALSE(returned);
    EXPECT_EQ(end.kind, PluginProcessEnd::Kind::Hung) << fault;
}

}  // namespace
