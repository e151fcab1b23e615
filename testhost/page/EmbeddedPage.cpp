#include "testhost/page/EmbeddedPage.h"

#include "testhost/load/PluginCalls.h"

EmbeddedPage::EmbeddedPage(const NPPluginFuncs& pluginIn, RecordingBrowser& browserIn,
                           const std::string& typeIn, const RECT& placeIn)
    : plugin(pluginIn), browser(browserIn), type(typeIn), place(placeIn) {}

EmbeddedPage::~EmbeddedPage() {
    Destroy();
}

NPError EmbeddedPage::New() {
    std::string width = std::to_string(place.right - place.left);
    std::string height = std::to_string(place.bottom - place.top);
    char typeName[] = "type";
    char widthName[] = "width";
    char heightName[] = "height";
    char* argn[] = {typeName, widthName, heightName};
    char* argv[] = {&type[0], &width[0], &height[0]};

    npp = browser.NewInstance();
    callsMade.push_back("NPP_New");
    PluginCall call("NPP_New");
    NPError result = plugin.newp(&type[0], npp, NP_EMBED, 3, argn, argv, nullptr);
    if (result != NPERR_NO_ERROR) {
        // A refused instance gets no NPP_Destroy: with npp null again, Destroy returns at once.
        browser.DeleteInstance(npp);
        npp = nullptr;
    }
    return result;
}

NPError EmbeddedPage::SetWindow(HWND hwnd) {
    // Each call starts from a cleared structure. For a place of 24,48,424,348 it gets width 400
    // and height 300, and a clip rectangle covering all of it.
    npWindow = NPWindow();
    npWindow.window = hwnd;
    npWindow.x = place.left;
    npWindow.y = place.top;
    npWindow.width = static_cast<uint32_t>(place.right - place.left);
    npWindow.height = static_cast<uint32_t>(place.bottom - place.top);
    npWindow.clipRect.top = 0;
    npWindow.clipRect.left = 0;
    npWindow.clipRect.bottom = static_cast<uint16_t>(npWindow.height);
    npWindow.clipRect.right = static_cast<uint16_t>(npWindow.width);
    npWindow.type = NPWindowTypeWindow;
    callsMade.push_back("NPP_SetWindow");
    PluginCall call("NPP_SetWindow");
    return plugin.setwindow(npp, &npWindow);
}

NPError EmbeddedPage::GetScriptable(NPObject*& pObject) {
    pObject = nullptr;
    callsMade.push_back("NPP_GetValue(" + std::to_string(NPPVpluginScriptableNPObject) + ")");
    PluginCall call("NPP_GetValue");
    NPError result = plugin.getvalue(npp, NPPVpluginScriptableNPObject, &pObject);
    if (result == NPERR_NO_ERROR) pObject = browser.AcceptScriptable(pObject);
    return result;
}

NPObject* EmbeddedPage::Embed(HWND hwnd) {
    if (New() != NPERR_NO_ERROR) return nullptr;
    SetWindow(hwnd);
    NPObject* pObject = nullptr;
    // When only the object is refused, the instance still exists and Destroy is still due.
    return GetScriptable(pObject) == NPERR_NO_ERROR ? pObject : nullptr;
}

NPError EmbeddedPage::Destroy() {
    if (npp == nullptr) return NPERR_NO_ERROR;
    browser.DispatchAsyncCalls();
    NPSavedData* pSaved = nullptr;
    NPError result;
    {
        callsMade.push_back("NPP_Destroy");
        PluginCall call("NPP_Destroy");
        result = plugin.destroy(npp, &pSaved);
    }
    heldAtDestroy = browser.TakeHeldObjects(npp);
    browser.DeleteInstance(npp);
    npp = nullptr;
    return result;
}
