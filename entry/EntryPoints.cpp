// NP_GetEntryPoints: hands the browser the plug-in's callbacks. It may come before or after
// NP_Initialize, so it touches nothing but the browser's table.
#include "host/HostFuncs.h"
#include "npapi/npapi_layout_checks.h"

NPError OSCALL NP_GetEntryPoints(NPPluginFuncs* pFuncs) {
    if (!pFuncs) {
        return NPERR_INVALID_FUNCTABLE_ERROR;
    }
    // A table too short to hold setvalue belongs to a browser we cannot serve; writing the
    // members anyway would run past the end of its memory.
    if (!NPAPI_TABLE_HAS(pFuncs, NPPluginFuncs, setvalue)) {
        return NPERR_INCOMPATIBLE_VERSION_ERROR;
    }
    // size stays the browser's own, and so does every member after setvalue: the browser
    // keeps its defaults there.
    pFuncs->version = static_cast<uint16_t>((kPluginVersionMajor << 8) | kPluginVersionMinor);
    pFuncs->newp = NPP_New;
    pFuncs->destroy = NPP_Destroy;
    pFuncs->setwindow = NPP_SetWindow;
    pFuncs->newstream = NPP_NewStream;
    pFuncs->destroystream = NPP_DestroyStream;
    pFuncs->asfile = NPP_StreamAsFile;
    pFuncs->writeready = NPP_WriteReady;
    pFuncs->write = NPP_Write;
    pFuncs->print = NPP_Print;
    pFuncs->event = NPP_HandleEvent;
    pFuncs->urlnotify = NPP_URLNotify;
    pFuncs->javaClass = nullptr;
    pFuncs->getvalue = NPP_GetValue;
    pFuncs->setvalue = NPP_SetValue;
    return NPERR_NO_ERROR;
}
