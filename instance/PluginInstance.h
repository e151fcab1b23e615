#pragma once
#include <windows.h>

#include "host/HostFuncs.h"

// What the plug-in keeps for one embedded object. NPP_New creates it and stores it in the
// instance's pdata; NPP_Destroy detaches and deletes it.
class PluginInstance {
public:
    // Asks the browser for the page's window object, the identifier of "TestDlg" and the
    // user-agent string, in that order.
    explicit PluginInstance(NPP npp);
    // Drops the window object and the scriptable object.
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // Takes over the window the browser gave: its procedure becomes PluginWindowProc. False,
    // and nothing changed, for a missing NPWindow or a null handle.
    bool Attach(NPWindow* pNpWindow);
    // Gives the window back the procedure that Attach replaced.
    void Detach();
    bool IsAttached() const;
    // The plug-in handles no events: always 0 ("not handled").
    int16_t HandleEvent(void* pEvent);
    // The instance's ScriptablePluginObject, made at the first request; a non-null result
    // carries one reference for the caller.
    NPObject* GetScriptableObject();

private:
    friend class PluginInstanceInspector;  // lets the unit tests read the fields

    NPP npp;
    HWND hwnd;
    NPWindow* npWindow;
    void* reserved;
    bool attached;
    NPObject* scriptableObject;
    char text[128];
    // The window's own procedure, kept per instance so that every window gets back exactly
    // the procedure it had, whatever order the instances go in.
    LONG_PTR oldWndProc;
};

// The page window's script object, shared by all instances. Each construction stores the
// one the browser hands it (dropping the one found there); each destruction drops it.
extern NPObject* gWindowObject;

// The procedure of an attached plug-in window: the system's default handling only.
LRESULT CALLBACK PluginWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
