// NP_Initialize and NP_Shutdown: the start and end of the browser's use of the library.
// NP_Initialize keeps a copy of the browser's function table in gHostFuncs, through which
// every later call into the browser goes.
#include <cstdio>

#include "host/HostFuncs.h"
#include "npapi/npapi_layout_checks.h"

namespace {

// The members the plug-in calls. A browser that leaves one of them null lacks the function,
// as an older browser's shorter table would.
bool HasTheMembersCalled(const NPNetscapeFuncs* pFuncs) {
    return pFuncs->getvalue && pFuncs->uagent && pFuncs->memalloc && pFuncs->getstringidentifier &&
           pFuncs->createobject && pFuncs->retainobject && pFuncs->releaseobject;
}

}  // namespace

NPError OSCALL NP_Initialize(NPNetscapeFuncs* pFuncs) {
    // The banner marks the start of a session in the output, whatever the browser passes.
    printf("============================\r\n");
    if (!pFuncs) {
        return NPERR_INVALID_FUNCTABLE_ERROR;
    }
    // The plug-in calls members up to setexception; a shorter table cannot be copied
    // without reading past its end.
    if (!NPAPI_TABLE_HAS(pFuncs, NPNetscapeFuncs, setexception) || !HasTheMembersCalled(pFuncs)) {
        return NPERR_INCOMPATIBLE_VERSION_ERROR;
    }
    // The version is not judged here: the host call layer gates the few functions that
    // need a newer browser. The members after setexception are never used, so they stay
    // null rather than holding pointers nothing calls.
    gHostFuncs.size = pFuncs->size;
    gHostFuncs.version = pFuncs->version;
    gHostFuncs.geturl = pFuncs->geturl;
    gHostFuncs.posturl = pFuncs->posturl;
    gHostFuncs.requestread = pFuncs->requestread;
    gHostFuncs.newstream = pFuncs->newstream;
    gHostFuncs.write = pFuncs->write;
    gHostFuncs.destroystream = pFuncs->destroystream;
    gHostFuncs.status = pFuncs->status;
    gHostFuncs.uagent = pFuncs->uagent;
    gHostFuncs.memalloc = pFuncs->memalloc;
    gHostFuncs.memfree = pFuncs->memfree;
    gHostFuncs.memflush = pFuncs->memflush;
    gHostFuncs.reloadplugins = pFuncs->reloadplugins;
    gHostFuncs.getJavaEnv = pFuncs->getJavaEnv;
    gHostFuncs.getJavaPeer = pFuncs->getJavaPeer;
    gHostFuncs.geturlnotify = pFuncs->geturlnotify;
    gHostFuncs.posturlnotify = pFuncs->posturlnotify;
    gHostFuncs.getvalue = pFuncs->getvalue;
    gHostFuncs.setvalue = pFuncs->setvalue;
    gHostFuncs.invalidaterect = pFuncs->invalidaterect;
    gHostFuncs.invalidateregion = pFuncs->invalidateregion;
    gHostFuncs.forceredraw = pFuncs->forceredraw;
    gHostFuncs.getstringidentifier = pFuncs->getstringidentifier;
    gHostFuncs.getstringidentifiers = pFuncs->getstringidentifiers;
    gHostFuncs.getintidentifier = pFuncs->getintidentifier;
    gHostFuncs.identifierisstring = pFuncs->identifierisstring;
    gHostFuncs.utf8fromidentifier = pFuncs->utf8fromidentifier;
    gHostFuncs.intfromidentifier = pFuncs->intfromidentifier;
    gHostFuncs.createobject = pFuncs->createobject;
    gHostFuncs.retainobject = pFuncs->retainobject;
    gHostFuncs.releaseobject = pFuncs->releaseobject;
    gHostFuncs.invoke = pFuncs->invoke;
    gHostFuncs.invokeDefault = pFuncs->invokeDefault;
    gHostFuncs.evaluate = pFuncs->evaluate;
    gHostFuncs.getproperty = pFuncs->getproperty;
    gHostFuncs.setproperty = pFuncs->setproperty;
    gHostFuncs.removeproperty = pFuncs->removeproperty;
    gHostFuncs.hasproperty = pFuncs->hasproperty;
    gHostFuncs.hasmethod = pFuncs->hasmethod;
    gHostFuncs.releasevariantvalue = pFuncs->releasevariantvalue;
    gHostFuncs.setexception = pFuncs->setexception;
    return NPERR_NO_ERROR;
}

NPError OSCALL NP_Shutdown(void) {
    // Nothing to let go: instances are gone by now, and gHostFuncs is plain data.
    return NPERR_NO_ERROR;
}
