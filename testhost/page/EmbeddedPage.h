#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "npfunctions.h"
#include "testhost/browser/RecordingBrowser.h"

// One object embedded in a page, given to the plug-in as <embed type=T width=W height=H>
// gives it: NPP_New with those three attributes, NPP_SetWindow with the plug-in window at
// its place in the page, the scriptable object, and at the end NPP_Destroy and the browser's
// end of the instance. The run and the benchmark both embed the plug-in through it; each
// step returns what the plug-in answered, for the caller to judge.
class EmbeddedPage {
public:
    // place: the plug-in window's rectangle in the page (client coordinates).
    EmbeddedPage(const NPPluginFuncs& plugin, RecordingBrowser& browser, const std::string& type,
                 const RECT& place);
    ~EmbeddedPage();
    EmbeddedPage(const EmbeddedPage&) = delete;
    EmbeddedPage& operator=(const EmbeddedPage&) = delete;

    // NPP_New; when it fails the browser's instance is gone again.
    NPError New();
    NPError SetWindow(HWND hwnd);
    // NPP_GetValue for the scriptable object, which comes with one reference for the caller.
    NPError GetScriptable(NPObject*& pObject);
    // New, SetWindow and the scriptable object in one step; null when NPP_New or the object
    // was refused.
    NPObject* Embed(HWND hwnd);
    // NPP_Destroy and the browser's end of the instance; NPERR_NO_ERROR when there is none.
    NPError Destroy();
    // The browser's NPP of the instance; null before New and after Destroy.
    NPP Instance() const { return npp; }
    // The callbacks called so far, in order, named as the trace names them: "NPP_New",
    // "NPP_GetValue(15)", ...
    const std::vector<std::string>& CallsMade() const { return callsMade; }
    // The objects the plug-in, in this process, still held when NPP_Destroy returned.
    const std::vector<HeldObject>& HeldAtDestroy() const { return heldAtDestroy; }

private:
    const NPPluginFuncs& plugin;
    RecordingBrowser& browser;
    std::string type;
    RECT place;
    NPP npp = nullptr;
    std::vector<std::string> callsMade;
    std::vector<HeldObject> heldAtDestroy;
    NPWindow npWindow = {};  // the plug-in may keep its address until NPP_Destroy
};
