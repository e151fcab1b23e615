// Streams arrived with minor version 8 of the browser interface and URL notifications with
// 9. An older browser's table has no usable member there, so these functions answer for it
// instead of calling through. Only the minor version counts, as the interface defines it.
#include "host/HostFuncs.h"

namespace {

const int kStreamsMinorVersion = 8;
const int kUrlNotifyMinorVersion = 9;

int BrowserMinorVersion() {
    return gHostFuncs.version & 0xFF;
}

}  // namespace

NPError NPN_NewStream(NPP instance, NPMIMEType type, const char* target, NPStream** stream) {
    if (BrowserMinorVersion() < kStreamsMinorVersion) return NPERR_INCOMPATIBLE_VERSION_ERROR;
    return gHostFuncs.newstream(instance, type, target, stream);
}

int32_t NPN_Write(NPP instance, NPStream* stream, int32_t len, void* buffer) {
    if (BrowserMinorVersion() < kStreamsMinorVersion) return -1;
    return gHostFuncs.write(instance, stream, len, buffer);
}

NPError NPN_DestroyStream(NPP instance, NPStream* stream, NPReason reason) {
    if (BrowserMinorVersion() < kStreamsMinorVersion) return NPERR_INCOMPATIBLE_VERSION_ERROR;
    return gHostFuncs.destroystream(instance, stream, reason);
}

NPError NPN_GetURLNotify(NPP instance, const char* url, const char* target, void* notifyData) {
    if (BrowserMinorVersion() < kUrlNotifyMinorVersion) return NPERR_INCOMPATIBLE_VERSION_ERROR;
    return gHostFuncs.geturlnotify(instance, url, target, notifyData);
}

NPError NPN_PostURLNotify(NPP instance, const char* url, const char* target, uint32_t len,
                          const char* buf, NPBool file, void* notifyData) {
    if (BrowserMinorVersion() < kUrlNotifyMinorVersion) return NPERR_INCOMPATIBLE_VERSION_ERROR;
    return gHostFuncs.posturlnotify(instance, url, target, len, buf, file, notifyData);
}
