#include "testhost/load/PluginModule.h"

namespace {

std::string SystemMessage(DWORD code) {
    char text[256] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                  text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.')) {
        text[--length] = '\0';
    }
    return length > 0 ? std::string(text) : "error " + std::to_string(code);
}

template <typename Function>
Function Export(HMODULE hModule, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(hModule, name)));
}

}  // namespace

PluginModule::~PluginModule() { Unload(); }

bool PluginModule::Load(const std::string& path, std::string& error) {
    module.Reset(LoadLibraryA(path.c_str()));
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
    NPError result = pGetEntryPoints(&callbacks);
    if (result != NPERR_NO_ERROR) {
        error = "NP_GetEntryPoints failed with " + std::to_string(result);
        return false;
    }
    if (callbacks.newp == nullptr || callbacks.destroy == nullptr || callbacks.setwindow == nullptr ||
        callbacks.getvalue == nullptr) {
        error = "NP_GetEntryPoints left NPP_New, NPP_Destroy, NPP_SetWindow or NPP_GetValue empty";
        return false;
    }
    result = pInitialize(pBrowserFuncs);
    if (result != NPERR_NO_ERROR) {
        error = "NP_Initialize failed with " + std::to_string(result);
        return false;
    }
    started = true;
    return true;
}

void PluginModule::Unload() {
    if (!module) return;
    if (started) pShutdown();
    started = false;
    module.Reset();
}
