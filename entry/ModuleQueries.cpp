// Two functions of the NPAPI entry set that a Windows browser does not use (it reads the
// MIME type from the version block and asks instances for values). The library defines them
// for completeness; they are not exported.
#include "host/HostFuncs.h"

namespace {

// Deliberately not the type registered in the version block: nothing reads this string.
const char kMimeDescription[] = "application/duvodad-korv-quintavel-plugin";

}  // namespace

const char* NP_GetMIMEDescription(void) {
    return kMimeDescription;
}

NPError NP_GetValue(void* future, NPPVariable aVariable, void* aValue) {
    return NPP_GetValue(static_cast<NPP>(future), aVariable, aValue);
}
