// The callbacks the plug-in has no use for: it takes no stream data, prints nothing of its
// own and ignores URL notifications and values the browser sets. Each still writes its trace
// line and answers for a missing instance.
#include <cstdio>

#include "host/HostFuncs.h"

namespace {

// Every byte offered is taken (and discarded), so the browser never has to hold data back.
const int32_t kWriteReadyBytes = 0x0FFFFFFF;

}  // namespace

NPError NPP_NewStream(NPP instance, NPMIMEType, NPStream*, NPBool, uint16_t*) {
    printf("NPP_NewStream...\n");
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    return NPERR_NO_ERROR;
}

NPError NPP_DestroyStream(NPP instance, NPStream*, NPReason) {
    printf("NPP_DestroyStream...\n");
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    return NPERR_NO_ERROR;
}

void NPP_StreamAsFile(NPP, NPStream*, const char*) {
    printf("NPP_StreamFile...\n");
}

// For a missing instance the two counts carry the instance error's value.
int32_t NPP_WriteReady(NPP instance, NPStream*) {
    printf("NPP_WriteReady...\n");
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    return kWriteReadyBytes;
}

int32_t NPP_Write(NPP instance, NPStream*, int32_t, int32_t len, void*) {
    printf("NPP_Write...\n");
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    return len;
}

void NPP_Print(NPP, NPPrint*) {
    printf("NPP_Print...\n");
}

void NPP_URLNotify(NPP, const char*, NPReason, void*) {
    printf("NPP_URLNotify...\n");
}

NPError NPP_SetValue(NPP instance, NPNVariable, void*) {
    printf("NPP_SetValue...\n");
    if (!instance) {
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    return NPERR_NO_ERROR;
}
