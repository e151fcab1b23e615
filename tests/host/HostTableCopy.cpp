/*
 * Resets the global host table, then takes the browser's size and version and one contiguous run
 * of function pointers.
 */
#include "tests/host/HostTableCopy.h"

#include <cstring>

#include "npapi_layout_checks.h"

void CopyIntoHostFuncs(const NPNetscapeFuncs& browserFuncs) {
    gHostFuncs = NPNetscapeFuncs();
    gHostFuncs.size = browserFuncs.size;
    gHostFuncs.version = browserFuncs.version;
    const size_t first = offsetof(NPNetscapeFuncs, geturl);
    // The end lies just past setexception, so that member is still copied.
    const size_t end = NPAPI_TABLE_END(NPNetscapeFuncs, setexception);
    std::memcpy(reinterpret_cast<char*>(&gHostFuncs) + first,
                reinterpret_cast<const char*>(&browserFuncs) + first, end - first);
}
