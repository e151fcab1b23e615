// The browser's side of the plug-in process, driving the real pluginhost.exe with the built
// plug-in: a whole instance life across the process, and each fault at the seam.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testhost/browser/RecordingBrowser.h"
#include "testhost/pluginprocess/RemotePlugin.h"
#include "tests/support/BuiltFiles.h"
#include "tests/support/StdoutCapture.h"

namespace {

// Loads the plug-in into another process through RemotePlugin, plays the browser with
// RecordingBrowser, and checks what is left on both sides. Both tests follow one path: Load,
// Start, Embed, script calls, destroy, Unload. Exit code, fault text and ledgers are read after
// Unload, when the process has finished. The first test walks the path to its end and expects
// balanced counts. The second runs once for each row of kSeamCases and notes the step at which the
// path stopped.
const char kPipeFaultVariable[] = "TESSAVOK_PIPE_FAULT";

std::string HostPath() { return ToWindowsPath(TESSAVOK_PLUGINHOST); }

// A page window of this process for the plug-in window to live in.
class PageWindow {
public:
    PageWindow() {
        // STATIC is a window class of the system, so none has to be registered. WS_VISIBLE is
        // absent: the page exists as a parent but is not shown.
        hwnd = CreateWindowExA(0, "STATIC", "page", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    // DestroyWindow also destroys child windows and works on the creating thread alone. Both tests
    // declare the page before the RemotePlugin, so the page is destroyed after it.
    ~PageWindow() {
        if (hwnd != nullptr) DestroyWindow(hwnd);
    }
    HWND hwnd = nullptr;
};

// Sets the fault for the plug-in processes started while it lives.
class PipeFaultScope {
public:
    // A null stage deletes the variable, so the rows without a fault start their process with none
    // set.
    explicit PipeFaultScope(const char* stage) { SetEnvironmentVariableA(kPipeFaultVariable, stage); }
    ~PipeFaultScope() { SetEnvironmentVariableA(kPipeFaultVariable, nullptr); }
};

// The results start as errors and the pointers as null, so a step that Embed did not reach reads
// as failed and not as a success.
struct Embedded {
    NPP npp = nullptr;
    NPError newResult = NPERR_GENERIC_ERROR;
    NPError windowResult = NPERR_GENERIC_ERROR;
    NPError valueResult = NPERR_GENERIC_ERROR;
    NPObject* pScriptable = nullptr;
    NPWindow window = {};
};

// Takes an instance up to its script object. A failed newp ends it early with the other two
// results still NPERR_GENERIC_ERROR; a failed setwindow does not stop getvalue. The caller must
// release pScriptable, then destroy the instance and delete npp.
Embedded Embed(RemotePlugin& remote, RecordingBrowser& browser, HWND page) {
    Embedded embedded;
    // newp takes the MIME type as a plain char*, so this is a writable array and not a literal.
    char type[] = "application/duvodad-tessavok";
    embedded.npp = browser.NewInstance();
    embedded.newResult = remote.Callbacks().newp(type, embedded.npp, NP_EMBED, 0, nullptr, nullptr, nullptr);
    if (embedded.newResult != NPERR_NO_ERROR) return embedded;
    embedded.window.window = page;
    embedded.window.x = 24;
    embedded.window.y = 48;
    embedded.window.width = 400;
    embedded.window.height = 300;
    // left and top stay 0 from the initializer, so the clip is 0,0 to 400,300, the whole plug-in
    // window. Placed at 24,48 it ends at 424,348, inside the 640 by 480 page.
    embedded.window.clipRect.right = 400;
    embedded.window.clipRect.bottom = 300;
    embedded.window.type = NPWindowTypeWindow;
    embedded.windowResult = remote.Callbacks().setwindow(embedded.npp, &embedded.window);
    embedded.valueResult = remote.Callbacks().getvalue(embedded.npp, NPPVpluginScriptableNPObject, &embedded.pScriptable);
    return embedded;
}

TEST(RemotePluginTest, AnInstanceLivesInThePluginProcessAndEverythingEndsBalanced) {
    PageWindow page;
    ASSERT_NE(page.hwnd, nullptr);
    RecordingBrowser browser;
    StdoutCapture capture;
    {
        // The inner block ends the RemotePlugin before the captured text is compared, while the
        // browser, page and capture outlive it.
        RemotePlugin remote(browser);
        std::string error;
        ASSERT_TRUE(remote.Load(BuiltPluginPath(), error, HostPath())) << error;
        ASSERT_TRUE(remote.Start(browser.Table(), error)) << error;
        EXPECT_NE(remote.ProcessId(), GetCurrentProcessId());

        Embedded embedded = Embed(remote, browser, page.hwnd);
        ASSERT_EQ(embedded.newResult, NPERR_NO_ERROR);
        EXPECT_EQ(embedded.windowResult, NPERR_NO_ERROR);
        ASSERT_EQ(embedded.valueResult, NPERR_NO_ERROR);
        ASSERT_NE(embedded.pScriptable, nullptr);

        // The plug-in window: a child of the page window, of the plug-in process.
        HWND hPluginWindow = remote.PluginWindow(embedded.npp);
        ASSERT_NE(hPluginWindow, nullptr);
        EXPECT_EQ(GetParent(hPluginWindow), page.hwnd);
        DWORD owner = 0;
        GetWindowThreadProcessId(hPluginWindow, &owner);
        EXPECT_EQ(owner, remote.ProcessId());
        RECT rect;
        GetWindowRect(hPluginWindow, &rect);
        // GetWindowRect gives screen coordinates, which depend on where the page lies; the
        // difference of the edges is the width passed to setwindow.
        EXPECT_EQ(rect.right - rect.left, 400);

        // The plug-in asked for the window object and the user agent across the pipe.
        EXPECT_EQ(browser.Count("getvalue"), 1u);
        EXPECT_EQ(browser.Count("uagent"), 1u);
        EXPECT_EQ(browser.ReferenceCount(browser.WindowObject()), 2u) << "the browser's own and the stub's";

        NPVariant result;
        EXPECT_TRUE(browser.HasMethod(embedded.pScriptable, "TestDlg"));
        EXPECT_FALSE(browser.HasMethod(embedded.pScriptable, "testdlg"));
        ASSERT_TRUE(browser.InvokeDefault(embedded.pScriptable, nullptr, 0, &result));
        ASSERT_TRUE(NPVARIANT_IS_STRING(result));
        // An NPString need not end in a zero byte, so the text is built from its pointer and
        // length.
        EXPECT_EQ(std::string(result.value.stringValue.UTF8Characters, result.value.stringValue.UTF8Length),
                  "default method return val");
        EXPECT_TRUE(browser.IsOutstandingBlock(result.value.stringValue.UTF8Characters))
            << "the string is the browser's memory now";
        // Must follow the last use of the string. Keeping the variant would leave a block
        // outstanding in the browser's ledger below.
        browser.ReleaseVariantValue(&result);
        // Gives back the reference that getvalue handed over, while the instance still lives.
        browser.ReleaseObject(embedded.pScriptable);

        NPSavedData* pSaved = nullptr;
        EXPECT_EQ(remote.Callbacks().destroy(embedded.npp, &pSaved), NPERR_NO_ERROR);
        browser.DeleteInstance(embedded.npp);
        remote.Unload();

        EXPECT_EQ(remote.Fault(), "");
        ASSERT_TRUE(remote.HasPluginLedger());
        const ObjectLedger& plugin = remote.PluginLedger();
        EXPECT_EQ(plugin.Text(),
                  "0 live objects, 0 stubs, 0 proxies, 0 stray references, 0 memory blocks outstanding, 0 bad frees");
        EXPECT_EQ(remote.BrowserLedger().Text(),
                  "1 live object, 0 stubs, 0 proxies, 0 stray references, 0 memory blocks outstanding, 0 bad frees")
            << "the browser's own window object stays";
        // Down from 2 to 1: the stub's reference to the window object is gone.
        EXPECT_EQ(browser.ReferenceCount(browser.WindowObject()), 1u);
        // Exit code 0 together with EndedByBrowser() false means that the process ended by itself
        // and was not terminated.
        EXPECT_EQ(remote.Process().ExitCode(), 0u);
        EXPECT_FALSE(remote.Process().EndedByBrowser());
    }
    // The 15 is NPPVpluginScriptableNPObject, as asked for in Embed. The two HasMethod calls leave
    // no line, and the default method prints once for its single call.
    EXPECT_EQ(capture.Text(),
              "============================\r\nNPP_New...\nNPP_SetWindow...\nNPP_GetValue(15)...\n"
              "ScriptablePluginObject default method called!\nNPP_Destroy...\n");
}

// Each way the seam can fail before or while the plug-in runs. The failing call returns at
// once with a reason naming the stage, and the plug-in process is gone afterwards.
struct SeamCase {
    // Becomes the end of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    const char* fault;      // TESSAVOK_PIPE_FAULT, or null
    bool missingHost;
    bool missingDll;
    const char* failsAt;    // "load", "start", "new", "hasMethod"
    const char* reason;     // the start of Fault()
    // True in the rows where the pipe breaks under a running process; false where the process
    // ended by itself or did not start.
    bool endedByBrowser;
};

// Rows follow the order of the path. A reason that ends in a space is a prefix: a path or a system
// message may follow it.
const SeamCase kSeamCases[] = {
    {"process_cannot_start", nullptr, true, false, "load", "cannot start the plug-in process ", false},
    {"library_cannot_load", nullptr, false, true, "load", "the plug-in process: ", false},
    {"process_ends_before_connecting", "connect", false, false, "load",
     "the plug-in process ended with code 3 before it connected", false},
    {"pipe_breaks_while_loading", "loading the plug-in", false, false, "load",
     "the pipe to the plug-in process broke during loading the plug-in; testhost ended the plug-in process", true},
    {"pipe_breaks_in_initialize", "NP_Initialize", false, false, "start",
     "the pipe to the plug-in process broke during NP_Initialize; testhost ended the plug-in process", true},
    {"pipe_breaks_in_new", "NPP_New", false, false, "new",
     "the pipe to the plug-in process broke during NPP_New; testhost ended the plug-in process", true},
    {"pipe_breaks_in_script_call", "hasMethod", false, false, "hasMethod",
     "the pipe to the plug-in process broke during hasMethod; testhost ended the plug-in process", true},
};

class SeamFaultTest : public ::testing::TestWithParam<SeamCase> {};

TEST_P(SeamFaultTest, FailsAtOnceNamingTheStageAndLeavesNoProcess) {
    const SeamCase& c = GetParam();
    // Set before Load, because a process gets its environment when it starts.
    PipeFaultScope fault(c.fault);
    PageWindow page;
    RecordingBrowser browser;
    RemotePlugin remote(browser);
    std::string error;
    std::string failedAt;
    DWORD start = GetTickCount();
    // On the heap so that it can be closed before the checks: googletest prints failures to
    // standard output, and they would be swallowed otherwise.
    std::unique_ptr<StdoutCapture> pCapture(new StdoutCapture);  // the plug-in's trace, not the test's

    std::string dll = c.missingDll ? "C:\\nowhere\\npNothing.dll" : BuiltPluginPath();
    std::string host = c.missingHost ? "C:\\nowhere\\pluginhost.exe" : HostPath();
    // The first step that fails names the stage and the later ones are skipped. If nothing fails,
    // failedAt stays empty and matches no row.
    if (!remote.Load(dll, error, host)) {
        failedAt = "load";
    } else if (!remote.Start(browser.Table(), error)) {
        failedAt = "start";
    } else {
        Embedded embedded = Embed(remote, browser, page.hwnd);
        if (embedded.newResult != NPERR_NO_ERROR) {
            failedAt = "new";
        } else if (!browser.HasMethod(embedded.pScriptable, "TestDlg")) {
            failedAt = "hasMethod";
        }
        // An instance exists only if newp succeeded. With the pipe already broken, destroy has to
        // come back with an error instead of waiting for an answer.
        if (embedded.newResult == NPERR_NO_ERROR) {
            NPSavedData* pSaved = nullptr;
            EXPECT_NE(remote.Callbacks().destroy(embedded.npp, &pSaved), NPERR_NO_ERROR) << "after the fault";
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
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 it
    // gives 0x200, or 512 ms.
    EXPECT_LT(GetTickCount() - start, 8000u) << "no hang";
    // With no host there was no process, so there is no exit code to look at.
    if (!c.missingHost) {
        EXPECT_NE(remote.Process().ExitCode(), static_cast<DWORD>(STILL_ACTIVE)) << "the process is gone";
        EXPECT_EQ(remote.Process().EndedByBrowser(), c.endedByBrowser);
    }
}

// The generator puts the row's name in place of an index, as in
// Seam/SeamFaultTest.FailsAtOnceNamingTheStageAndLeavesNoProcess/pipe_breaks_in_new.
INSTANTIATE_TEST_SUITE_P(Seam, SeamFaultTest, ::testing::ValuesIn(kSeamCases),
                         [](const ::testing::TestParamInfo<SeamCase>& info) { return std::string(info.param.name); });

}  // namespace
