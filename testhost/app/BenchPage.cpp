/*
 * Takes one plug-in instance through NPP_New, NPP_SetWindow, NPP_GetValue and NPP_Destroy by way
 * of the function table it was given. A non-null npp marks the instance as live: New sets it, and
 * Destroy, which the destructor also runs, clears it.
 */
#include "testhost/app/BenchPage.h"

namespace {

char gTypeName[] = "type";
char gType[] = "application/duvodad-tessavok";
const uint32_t kPluginWidth = 400;
const uint32_t kPluginHeight = 300;

}  // namespace

BenchPage::BenchPage(const NPPluginFuncs& pluginIn, RecordingBrowser& browserIn)
    : plugin(pluginIn), browser(browserIn) {}

BenchPage::~BenchPage() { Destroy(); }

bool BenchPage::New() {
    char* argn[] = {gTypeName};
    char* argv[] = {gType};
    npp = browser.NewInstance();
    if (plugin.newp(gType, npp, NP_EMBED, 1, argn, argv, nullptr) == NPERR_NO_ERROR) return true;
    // NPP_Destroy is not called for a refused instance, and the null npp makes a later Destroy do
    // nothing.
    browser.DeleteInstance(npp);
    npp = nullptr;
    return false;
}

NPObject* BenchPage::Embed(HWND hwnd) {
    if (!New()) return nullptr;
    SetWindow(hwnd);
    // A null here leaves the instance live until Destroy.
    return Scriptable();
}

void BenchPage::SetWindow(HWND hwnd) {
    // Zeroing first puts the origin and the clip's left and top at 0.
    npWindow = NPWindow();
    npWindow.window = hwnd;
    npWindow.width = kPluginWidth;
    npWindow.height = kPluginHeight;
    npWindow.clipRect.right = static_cast<uint16_t>(kPluginWidth);
    npWindow.clipRect.bottom = static_cast<uint16_t>(kPluginHeight);
    npWindow.type = NPWindowTypeWindow;
    plugin.setwindow(npp, &npWindow);
}

NPObject* BenchPage::Scriptable() {
    NPObject* pObject = nullptr;
    if (plugin.getvalue(npp, NPPVpluginScriptableNPObject, &pObject) != NPERR_NO_ERROR) return nullptr;
    return pObject;
}

void BenchPage::Destroy() {
    if (npp == nullptr) return;
    NPSavedData* pSaved = nullptr;
    plugin.destroy(npp, &pSaved);
    browser.DeleteInstance(npp);
    npp = nullptr;
}
