// The browser functions of the core plug-in interface that every browser version has: URLs,
// status, memory and values. Each passes its arguments and the browser's result through.
#include "host/HostFuncs.h"

// No version check stands in front of this call, unlike NPN_GetURLNotify, which refuses browsers
// below minor version 9. gHostFuncs is zero until NP_Initialize copies the browser's table, so an
// earlier call would go through a null pointer.
NPError NPN_GetURL(NPP instance, const char* url, const char* target) {
    return gHostFuncs.geturl(instance, url, target);
}

NPError NPN_PostURL(NPP instance, const char* url, const char* target, uint32_t len,
                    const char* buf, NPBool file) {
    return gHostFuncs.posturl(instance, url, target, len, buf, file);
}

NPError NPN_RequestRead(NPStream* stream, NPByteRange* rangeList) {
    return gHostFuncs.requestread(stream, rangeList);
}

void NPN_Status(NPP instance, const char* message) {
    gHostFuncs.status(instance, message);
}

const char* NPN_UserAgent(NPP instance) {
    return gHostFuncs.uagent(instance);
}

// Memory that changes hands between plug-in and browser must come from this allocator and go back
// through NPN_MemFree, not malloc, free or delete.
void* NPN_MemAlloc(uint32_t size) {
    return gHostFuncs.memalloc(size);
}

void NPN_MemFree(void* ptr) {
    gHostFuncs.memfree(ptr);
}

uint32_t NPN_MemFlush(uint32_t size) {
    return gHostFuncs.memflush(size);
}

void NPN_ReloadPlugins(NPBool reloadPages) {
    gHostFuncs.reloadplugins(reloadPages);
}

// What value must point to depends on variable: for NPNVWindowNPObject the PluginInstance
// constructor passes the address of an NPObject pointer and later releases the reference it
// receives.
NPError NPN_GetValue(NPP instance, NPNVariable variable, void* value) {
    return gHostFuncs.getvalue(instance, variable, value);
}

NPError NPN_SetValue(NPP instance, NPPVariable variable, void* value) {
    return gHostFuncs.setvalue(instance, variable, value);
}

void NPN_InvalidateRect(NPP instance, NPRect* invalidRect) {
    gHostFuncs.invalidaterect(instance, invalidRect);
}

void NPN_InvalidateRegion(NPP instance, NPRegion invalidRegion) {
    gHostFuncs.invalidateregion(instance, invalidRegion);
}

void NPN_ForceRedraw(NPP instance) {
    gHostFuncs.forceredraw(instance);
}
