#pragma once
#include <windows.h>

#include <string>

#include "npfunctions.h"
#include "testhost/base/Owned.h"

// The plug-in library as a Windows NPAPI browser drives it: LoadLibrary, NP_GetEntryPoints
// into the browser's NPPluginFuncs, NP_Initialize with the browser's function table, and at
// the end NP_Shutdown and FreeLibrary.
class PluginModule {
public:
    PluginModule() = default;
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // Loads the library and finds the three exports; false with a reason otherwise.
    bool Load(const std::string& path, std::string& error);
    // NP_GetEntryPoints, then NP_Initialize; false with a reason when either fails.
    bool Start(NPNetscapeFuncs* pBrowserFuncs, std::string& error);
    // NP_Shutdown (once started), then FreeLibrary.
    void Unload();

    // The plug-in's callbacks, valid after Start.
    const NPPluginFuncs& Callbacks() const { return callbacks; }

private:
    OwnedModule module;
    NP_GetEntryPointsFunc pGetEntryPoints = nullptr;
    NP_InitializeFunc pInitialize = nullptr;
    NP_ShutdownFunc pShutdown = nullptr;
    NPPluginFuncs callbacks = {};
    bool started = false;
};
