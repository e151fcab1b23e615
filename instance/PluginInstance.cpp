#include "instance/PluginInstance.h"

#include <cstring>

#include "script/ScriptablePluginObject.h"

NPObject* gWindowObject = nullptr;

PluginInstance::PluginInstance(NPP npp)
    : npp(npp),
      hwnd(nullptr),
      npWindow(nullptr),
      reserved(nullptr),
      attached(false),
      scriptableObject(nullptr),
      text(),
      oldWndProc(0) {
    // The browser writes its answer straight into the place it is given, so it gets a local:
    // the reference an earlier instance left in gWindowObject must be dropped before this one
    // takes its place, or it would never be dropped at all. A failed request leaves null.
    NPObject* pWindowObject = nullptr;
    NPN_GetValue(npp, NPNVWindowNPObject, &pWindowObject);
    if (gWindowObject) {
        NPN_ReleaseObject(gWindowObject);
    }
    gWindowObject = pWindowObject;

    gTestDlgId = NPN_GetStringIdentifier("TestDlg");

    // Only the first 127 characters fit; a browser that gives no string leaves text empty.
    const char* pUserAgent = NPN_UserAgent(npp);
    if (pUserAgent) {
        size_t length = strnlen(pUserAgent, sizeof text - 1);
        memcpy(text, pUserAgent, length);
        text[length] = '\0';
    }
}

PluginInstance::~PluginInstance() {
    if (gWindowObject) {
        NPN_ReleaseObject(gWindowObject);
    }
    if (scriptableObject) {
        NPN_ReleaseObject(scriptableObject);
    }
    gWindowObject = nullptr;
}

bool PluginInstance::Attach(NPWindow* pNpWindow) {
    if (!pNpWindow) {
        return false;
    }
    hwnd = static_cast<HWND>(pNpWindow->window);
    if (!hwnd) {
        return false;
    }
    oldWndProc =
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PluginWindowProc));
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    npWindow = pNpWindow;
    attached = true;
    return true;
}

void PluginInstance::Detach() {
    // Only a window this instance took over has a procedure to get back.
    if (attached) {
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, oldWndProc);
    }
    hwnd = nullptr;
    attached = false;
}

bool PluginInstance::IsAttached() const {
    return attached;
}

int16_t PluginInstance::HandleEvent(void*) {
    return 0;
}

NPObject* PluginInstance::GetScriptableObject() {
    // A creation that failed is tried again at the next request.
    if (!scriptableObject) {
        scriptableObject = NPN_CreateObject(npp, &ScriptablePluginObjectClass);
    }
    if (scriptableObject) {
        NPN_RetainObject(scriptableObject);
    }
    return scriptableObject;
}
