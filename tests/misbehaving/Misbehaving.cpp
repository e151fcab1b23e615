// A plug-in that gets one thing wrong on purpose, so that the tests can see testhost give
// each of its verdicts. One source for all of them: TESSAVOK_MISBEHAVIOUR names the row of
// kBehaviours that a build follows. Everything a row does not change is done as the dialog
// test does it, with the dialog test's own dialog procedures, templates and log.
#include <windows.h>

#include <cstring>

#include "dialogtest/AutoClickDialog.h"
#include "dialogtest/DialogIds.h"
#include "dialogtest/EventLog.h"
#include "dialogtest/FirstDialog.h"
#include "entry/ModuleHandle.h"
#include "npfunctions.h"

namespace {

enum class Owner {
    Foreground,  // the window that had the foreground when the call arrived, as designed
    OwnWindow,   // a window of the plug-in's own instead
};

struct Behaviour {
    const char* name;
    bool faultInScript;     // TestDlg writes where nothing is mapped (an access violation)
    bool blockInScript;     // TestDlg blocks its thread for ever without dispatching
    NPError newResult;      // what NPP_New answers
    bool ownerLeftEnabled;  // each dialog enables its owner again as it opens
    Owner owner;
    bool injectsClick;  // dialog 103 clicks its owner one second after it opens
    int marker;         // logged between the dialogs
    // Each dialog disables its owner again as it closes, after the system has enabled it
    // (Wine enables the owner in EndDialog even when the dialog found it disabled, so a
    // plug-in that disabled it only once DialogBox had returned would be seen enabled at the
    // close), and the owner stays disabled once the dialogs have gone.
    bool ownerDisabledAtClose = false;
};

const int kMarker = 9999;

constexpr Behaviour kBehaviours[] = {
    // name               fault  block  NPP_New                    enabled owner              click
    // marker
    {"script-fault", true, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker},
    {"script-blocks", false, true, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker},
    {"new-fails", false, false, NPERR_OUT_OF_MEMORY_ERROR, false, Owner::Foreground, true, kMarker},
    {"owner-left-enabled", false, false, NPERR_NO_ERROR, true, Owner::Foreground, true, kMarker},
    {"foreign-owner", false, false, NPERR_NO_ERROR, false, Owner::OwnWindow, true, kMarker},
    {"no-click", false, false, NPERR_NO_ERROR, false, Owner::Foreground, false, kMarker},
    {"wrong-log", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, 8888},
    {"owner-left-disabled", false, false, NPERR_NO_ERROR, false, Owner::Foreground, true, kMarker,
     true},
};

constexpr bool SameName(const char* a, const char* b) {
    return *a == *b && (*a == '\0' || SameName(a + 1, b + 1));
}

constexpr int BehaviourIndex(const char* name, int index = 0) {
    return index == static_cast<int>(sizeof kBehaviours / sizeof kBehaviours[0]) ? -1
           : SameName(kBehaviours[index].name, name)                             ? index
                                                     : BehaviourIndex(name, index + 1);
}

constexpr int kIndex = BehaviourIndex(TESSAVOK_MISBEHAVIOUR);
static_assert(kIndex >= 0, "TESSAVOK_MISBEHAVIOUR is not the name of a row of kBehaviours");
constexpr const Behaviour& kBehaviour = kBehaviours[kIndex];

const char kOwnWindowClass[] = "MisbehavingOwner";
const char kMethod[] = "TestDlg";

NPNetscapeFuncs gBrowser = {};

// The dialog test's procedures, changed only where the behaviour says so.
template <DLGPROC Designed>
INT_PTR CALLBACK ChangedDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGING && kBehaviour.ownerDisabledAtClose &&
        (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW)) {
        EnableWindow(GetWindow(hDlg, GW_OWNER), FALSE);
    }
    if (message == WM_INITDIALOG) {
        if (kBehaviour.ownerLeftEnabled) EnableWindow(GetWindow(hDlg, GW_OWNER), TRUE);
        // The auto-click dialog starts its click timer here; without it, it never clicks.
        if (Designed == AutoClickDlgProc && !kBehaviour.injectsClick) return TRUE;
    }
    return Designed(hDlg, message, wParam, lParam);
}

HWND MakeOwnWindow() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = gModuleHandle;
    windowClass.lpszClassName = kOwnWindowClass;
    RegisterClassA(&windowClass);
    return CreateWindowExA(WS_EX_NOACTIVATE, kOwnWindowClass, "not the browser",
                           WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, gModuleHandle,
                           nullptr);
}

void RunDialogTest() {
    if (kBehaviour.faultInScript) {
        // Not address 0: 32-bit Wine may keep the first page mapped. A reserved page that
        // was never committed faults on every system.
        int* volatile pNowhere =
            static_cast<int*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS));
        *pNowhere = 1;
    }
    if (kBehaviour.blockInScript) Sleep(INFINITE);

    HWND hOwnWindow = kBehaviour.owner == Owner::OwnWindow ? MakeOwnWindow() : nullptr;
    HWND hOwner = hOwnWindow != nullptr ? hOwnWindow : GetForegroundWindow();
    DialogBoxParamA(gModuleHandle, MAKEINTRESOURCEA(IDD_FIRST_DIALOG), hOwner,
                    ChangedDlgProc<FirstDlgProc>, 0);
    LogValue(kBehaviour.marker);
    Sleep(1000);
    INT_PTR result = DialogBoxParamA(gModuleHandle, MAKEINTRESOURCEA(IDD_AUTOCLICK_DIALOG), hOwner,
                                     ChangedDlgProc<AutoClickDlgProc>, 0);
    LogValue(static_cast<int>(result));
    if (hOwnWindow != nullptr) DestroyWindow(hOwnWindow);
}

bool IsMethod(NPIdentifier name) {
    NPUTF8* pName = gBrowser.utf8fromidentifier(name);
    bool same = pName != nullptr && std::strcmp(pName, kMethod) == 0;
    if (pName != nullptr) gBrowser.memfree(pName);
    return same;
}

bool HasMethod(NPObject*, NPIdentifier name) {
    return IsMethod(name);
}

bool Invoke(NPObject*, NPIdentifier name, const NPVariant*, uint32_t, NPVariant*) {
    if (!IsMethod(name)) return false;
    RunDialogTest();
    return true;
}

NPClass gScriptClass = {NP_CLASS_STRUCT_VERSION,
                        nullptr,
                        nullptr,
                        nullptr,
                        HasMethod,
                        Invoke,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr};

NPError New(NPMIMEType, NPP npp, uint16_t, int16_t, char**, char**, NPSavedData*) {
    if (npp == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    npp->pdata = nullptr;
    return kBehaviour.newResult;
}

NPError Destroy(NPP npp, NPSavedData**) {
    if (npp == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    if (npp->pdata != nullptr) gBrowser.releaseobject(static_cast<NPObject*>(npp->pdata));
    npp->pdata = nullptr;
    return NPERR_NO_ERROR;
}

NPError SetWindow(NPP npp, NPWindow*) {
    return npp == nullptr ? NPERR_INVALID_INSTANCE_ERROR : NPERR_NO_ERROR;
}

NPError GetValue(NPP npp, NPPVariable variable, void* pValue) {
    if (npp == nullptr) return NPERR_INVALID_INSTANCE_ERROR;
    if (variable != NPPVpluginScriptableNPObject) return NPERR_GENERIC_ERROR;
    if (npp->pdata == nullptr) npp->pdata = gBrowser.createobject(npp, &gScriptClass);
    NPObject* pObject = static_cast<NPObject*>(npp->pdata);
    if (pObject == nullptr) return NPERR_OUT_OF_MEMORY_ERROR;
    *static_cast<NPObject**>(pValue) = gBrowser.retainobject(pObject);
    return NPERR_NO_ERROR;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE hModule, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) gModuleHandle = hModule;
    return TRUE;
}

extern "C" {

NPError OSCALL NP_GetEntryPoints(NPPluginFuncs* pFuncs) {
    if (pFuncs == nullptr) return NPERR_INVALID_FUNCTABLE_ERROR;
    pFuncs->version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
    pFuncs->newp = New;
    pFuncs->destroy = Destroy;
    pFuncs->setwindow = SetWindow;
    pFuncs->getvalue = GetValue;
    return NPERR_NO_ERROR;
}

NPError OSCALL NP_Initialize(NPNetscapeFuncs* pFuncs) {
    if (pFuncs == nullptr) return NPERR_INVALID_FUNCTABLE_ERROR;
    gBrowser = *pFuncs;
    return NPERR_NO_ERROR;
}

NPError OSCALL NP_Shutdown(void) {
    return NPERR_NO_ERROR;
}

}  // extern "C"
