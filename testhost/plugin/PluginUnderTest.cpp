/*
 * Gives one face to a plug-in that runs either in this process or in another. The constructor
 * fixes the choice by creating pRemote or leaving it empty, and later calls go by that pointer, to
 * pRemote or to module. Load has to come before Start, and the destructor unloads.
 */
#include "testhost/plugin/PluginUnderTest.h"

#include "testhost/load/PluginCalls.h"

PluginUnderTest::PluginUnderTest(ProcessModel model, RecordingBrowser& browser) {
    if (model == ProcessModel::Out) pRemote.reset(new RemotePlugin(browser));
}

// An owner that has already called Unload causes a second call here.
PluginUnderTest::~PluginUnderTest() {
    Unload();
}

bool PluginUnderTest::Load(const std::string& path, std::string& error) {
    PluginStage stage("loading the library (DllMain)");
    // Remembered because HasRun answers with it in process, where loading the library already runs
    // its DllMain. Unload does not clear it.
    loaded = pRemote ? pRemote->Load(path, error) : module.Load(path, error);
    return loaded;
}

bool PluginUnderTest::Start(NPNetscapeFuncs* pBrowserFuncs, std::string& error) {
    PluginStage stage("starting the plug-in (NP_GetEntryPoints, NP_Initialize)");
    return pRemote ? pRemote->Start(pBrowserFuncs, error) : module.Start(pBrowserFuncs, error);
}

void PluginUnderTest::Unload() {
    PluginStage stage("NP_Shutdown and unloading the library");
    if (pRemote) {
        pRemote->Unload();
    } else {
        module.Unload();
    }
}

const NPPluginFuncs& PluginUnderTest::Callbacks() const {
    return pRemote ? pRemote->Callbacks() : module.Callbacks();
}

std::vector<TimerRecord> PluginUnderTest::TimersLeft() const {
    return pRemote ? pRemote->TimersLeft() : module.TimersLeft();
}

std::vector<WindowRecord> PluginUnderTest::WindowsLeftOpen() const {
    return pRemote ? pRemote->WindowsLeftOpen() : module.WindowsLeftOpen();
}

std::string PluginUnderTest::ShutdownProblem() const {
    return pRemote ? pRemote->ShutdownProblem() : module.ShutdownProblem();
}

DWORD PluginUnderTest::ProcessId() const {
    return pRemote ? pRemote->ProcessId() : GetCurrentProcessId();
}

bool PluginUnderTest::HasRun() const {
    return pRemote ? pRemote->PluginHasRun() : loaded;
}

// Out of process the page's window is passed on, and PluginWindow asks pRemote for the plug-in's
// own by its npp.
HWND PluginUnderTest::WindowForSetWindow(HWND hPage, HWND hPluginWindow) const {
    return pRemote ? hPage : hPluginWindow;
}

HWND PluginUnderTest::PluginWindow(NPP npp, HWND hPluginWindow) const {
    return pRemote ? pRemote->PluginWindow(npp) : hPluginWindow;
}
