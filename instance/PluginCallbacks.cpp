// The callbacks that do the instance's work: create and destroy the PluginInstance, attach
// it to its window, answer the browser's questions and pass events on. Each writes its trace
// line before it looks at anything.
#include <cstdio>
#include <new>

#include "instance/PluginInstance.h"

namespace {

const char kPluginName[] = "VODiderorIvar";
const char kPluginDescription[] = "NPRuntime scriptability API test plugin";

PluginInstance* InstanceOf(NPP instance) {
    return static_cast<PluginInstance*>(instance->pdata);
}

}  // namespace

NPError NPP_New(NPMIMEType, NPP instance, uint16_t, int16_t, char*[], char*[], NPSavedData*) {
    printf("NPP_New...\n");
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    // A tag of its own rather than std::nothrow, which lives in the C++ runtime library.
    PluginInstance* pPlugin = new (std::nothrow_t{}) PluginInstance(instance);
    if (!pPlugin) {
        return NPERR_OUT_OF_MEMORY_ERROR;
    }
    instance->pdata = pPlugin;
    return NPERR_NO_ERROR;
}

NPError NPP_Destroy(NPP instance, NPSavedData**) {
    printf("NPP_Destroy...\n");
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    // pdata is cleared, so that a second NPP_Destroy of the same NPP (a browser's fault)
    // finds no instance instead of freeing it again.
    if (PluginInstance* pPlugin = InstanceOf(instance)) {
        instance->pdata = nullptr;
        pPlugin->Detach();
        delete pPlugin;
    }
    return NPERR_NO_ERROR;
}

NPError NPP_SetWindow(NPP instance, NPWindow* window) {
    printf("NPP_SetWindow...\n");
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    if (!window) {
        return NPERR_GENERIC_ERROR;
    }
    PluginInstance* pPlugin = InstanceOf(instance);
    if (!pPlugin) {
        return NPERR_GENERIC_ERROR;
    }
    // Only the first window handle counts; later calls (a move, a resize, another window or
    // the window going away) leave the instance on that first window until it is destroyed.
    if (!pPlugin->IsAttached() && window->window) {
        pPlugin->Attach(window);
    }
    return NPERR_NO_ERROR;
}

int16_t NPP_HandleEvent(NPP instance, void* event) {
    printf("NPP_HandleEvent...\n");
    if (!instance) {
        return 0;
    }
    PluginInstance* pPlugin = InstanceOf(instance);
    if (!pPlugin) {
        return 0;
    }
    return pPlugin->HandleEvent(event);
}

NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value) {
    printf("NPP_GetValue(%d)...\n", static_cast<int>(variable));
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    PluginInstance* pPlugin = InstanceOf(instance);
    if (!pPlugin) {
        return NPERR_GENERIC_ERROR;
    }
    if (!value) {
        return NPERR_GENERIC_ERROR;
    }
    switch (variable) {
    case NPPVpluginNameString:
        *static_cast<const char**>(value) = kPluginName;
        return NPERR_NO_ERROR;
    case NPPVpluginDescriptionString:
        *static_cast<const char**>(value) = kPluginDescription;
        return NPERR_NO_ERROR;
    case NPPVpluginScriptableNPObject: {
        // The browser makes an object only when it has memory for it, so a null object is an
        // allocation failure, and the browser must not take it for an answer.
        NPObject* pObject = pPlugin->GetScriptableObject();
        *static_cast<NPObject**>(value) = pObject;
        return pObject ? NPERR_NO_ERROR : NPERR_OUT_OF_MEMORY_ERROR;
    }
    default:
        return NPERR_GENERIC_ERROR;
    }
}
