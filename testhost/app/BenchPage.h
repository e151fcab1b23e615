#pragma once
#include <windows.h>

#include "npfunctions.h"
#include "testhost/browser/RecordingBrowser.h"

// One embedded object for the benchmark, as a page with <embed type=...> gives it to the
// plug-in: NPP_New, NPP_SetWindow, the scriptable object, NPP_Destroy. Nothing is checked
// beyond what the loops need to go on.
class BenchPage {
public:
    BenchPage(const NPPluginFuncs& plugin, RecordingBrowser& browser);
    ~BenchPage();
    BenchPage(const BenchPage&) = delete;
    BenchPage& operator=(const BenchPage&) = delete;

    bool New();                  // false when NPP_New refused
    // NPP_New, NPP_SetWindow with hwnd and the scriptable object, with one reference for the
    // caller; null when NPP_New or the object was refused.
    NPObject* Embed(HWND hwnd);
    void Destroy();              // NPP_Destroy and the browser's end of the instance

private:
    void SetWindow(HWND hwnd);
    NPObject* Scriptable();

    const NPPluginFuncs& plugin;
    RecordingBrowser& browser;
    NPP npp = nullptr;
    NPWindow npWindow = {};  // the plug-in may keep its address until NPP_Destroy
};
