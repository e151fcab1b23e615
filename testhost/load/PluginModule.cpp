#include "testhost/load/PluginModule.h"

#include "testhost/base/PluginCalls.h"
#include "testhost/base/SystemMessage.h"
#include "testhost/base/WidePath.h"

namespace {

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
    callbacks.size = sizeof(NPPluginFuncs);
    NPError result;
    {
        PluginCall call("NP_GetEntryPoints");
        result = pGetEntryPoints(&callbacks);
    }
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
        result = pInitialize(pBrowserFuncs);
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
    PluginCall call("unloading the library (DllMain)");
    module.Reset();
}
