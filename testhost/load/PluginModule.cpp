#include "testhost/load/PluginModule.h"

#include <cstring>
#include <vector>

#include "testhost/load/PluginCalls.h"
#include "testhost/base/SystemMessage.h"
#include "testhost/base/WidePath.h"

namespace {

// A plug-in that ends its threads in NP_Shutdown without waiting for them gets this long.
const DWORD kThreadsEndMs = 200;
const DWORD kThreadsPollMs = 20;
// A thread whose start is not yet known has begun to exist but not to run; on a loaded
// machine that can last a while. One still unknown after this keeps the DLL loaded.
const DWORD kThreadsKnownMs = 5000;
// A callback of the plug-in that nothing cancelled (a timer-queue timer never deleted, say)
// runs where the DLL was and faults there. The unload waits this long, so that one that comes
// often enough is seen in this stage in both process models: out of process the plug-in
// process would end before it came.
const DWORD kAfterUnloadMs = 100;

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

template <typename Function>
Function Export(HMODULE hModule, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(hModule, name)));
}

}  // namespace

PluginModule::~PluginModule() {
    Unload();
}

bool PluginModule::Load(const std::string& path, std::string& error) {
    {
        PluginCall call("loading the library (DllMain)");
        module.Reset(LoadLibraryW(Widen(path).c_str()));
    }
    if (!module) {
        error = path + " cannot be loaded: " + SystemMessage(GetLastError());
        return false;
    }
    range = RangeOf(module.Get());
    RememberLoadedPlugin(range);
    fileName = BaseName(path);
    shutdownProblem.clear();
    windowsLeftOpen.clear();
    timersLeft.clear();
    timers.Watch(module.Get(), range, fileName);
    threadStarts.Watch(module.Get());
    pGetEntryPoints = Export<NP_GetEntryPointsFunc>(module.Get(), "NP_GetEntryPoints");
    pInitialize = Export<NP_InitializeFunc>(module.Get(), "NP_Initialize");
    pShutdown = Export<NP_ShutdownFunc>(module.Get(), "NP_Shutdown");
    if (pGetEntryPoints == nullptr || pInitialize == nullptr || pShutdown == nullptr) {
        error = path + " lacks an NPAPI export (NP_GetEntryPoints, NP_Initialize, NP_Shutdown)";
        Unload();
        return false;
    }
    return true;
}

bool PluginModule::Start(NPNetscapeFuncs* pBrowserFuncs, std::string& error) {
    callbacks = NPPluginFuncs();
    GuardedTable pluginTable(sizeof(NPPluginFuncs));
    pBrowserTable.reset(new GuardedTable(pBrowserFuncs->size));
    if (pluginTable.Get() == nullptr || pBrowserTable->Get() == nullptr) {
        error = "no memory for the function tables";
        return false;
    }
    pluginTable.As<NPPluginFuncs>()->size = sizeof(NPPluginFuncs);
    std::memcpy(pBrowserTable->Get(), pBrowserFuncs, pBrowserFuncs->size);
    NPError result;
    {
        PluginCall call("NP_GetEntryPoints");
        result = pGetEntryPoints(pluginTable.As<NPPluginFuncs>());
    }
    callbacks = *pluginTable.As<NPPluginFuncs>();
    if (result != NPERR_NO_ERROR) {
        error = "NP_GetEntryPoints failed with " + std::to_string(result);
        return false;
    }
    if (callbacks.newp == nullptr || callbacks.destroy == nullptr ||
        callbacks.setwindow == nullptr || callbacks.getvalue == nullptr) {
        error = "NP_GetEntryPoints left NPP_New, NPP_Destroy, NPP_SetWindow or NPP_GetValue empty";
        return false;
    }
    {
        PluginCall call("NP_Initialize");
        result = pInitialize(pBrowserTable->As<NPNetscapeFuncs>());
    }
    if (result != NPERR_NO_ERROR) {
        error = "NP_Initialize failed with " + std::to_string(result);
        return false;
    }
    started = true;
    return true;
}

void PluginModule::Unload() {
    if (!module) return;
    if (started) {
        PluginCall call("NP_Shutdown");
        pShutdown();
    }
    started = false;
    windowsLeftOpen = TopLevelWindowsOf(module.Get());
    timersLeft = timers.StillToFire();
    // A thread the plug-in started just before (in NPP_Destroy, say) may not have run yet, so
    // its start is not yet known: freeing the DLL then would let it run where the DLL was.
    DWORD shutDownTick = GetTickCount();
    ThreadStarts threads = ThreadsStartedIn(range, fileName, threadStarts.Started());
    for (DWORD waited = 0;
         waited < kThreadsKnownMs &&
         (threads.unknown > 0 || (threads.AnyOfThePlugin() && waited < kThreadsEndMs));
         waited = GetTickCount() - shutDownTick) {
        Sleep(kThreadsPollMs);
        threads = ThreadsStartedIn(range, fileName, threadStarts.Started());
    }
    if (threads.AnyOfThePlugin() || threads.unknown > 0 || !windowsLeftOpen.empty()) {
        shutdownProblem =
            LingeringThreadsProblem(threads.inRange, threads.onStack, threads.startedBy);
        leftLoaded = true;
        module.Release();
        pBrowserTable.release();  // they may read it yet; it goes with the process
        return;
    }
    // A timer left is named, not waited for: its callback faults where the DLL was, if it comes
    // while the process lives, and that is put down to the plug-in as any such fault.
    timers.Restore();
    threadStarts.Restore();
    {
        PluginCall call("unloading the library (DllMain)");
        module.Reset();
        // Before the call's end is told anyone: a callback nothing cancelled may come then.
        RememberLoadedPlugin(ModuleRange());
        RememberUnloadedPlugin(range);
    }
    Sleep(kAfterUnloadMs);
}
