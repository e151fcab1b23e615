/*
 * Walks the address space upwards from null, one region per VirtualQuery call, and stops when a
 * query fails or the next address would not be higher.
 */
#include "testhost/bench/PrivateBytes.h"

#include <windows.h>

size_t CommittedPrivateBytes() {
    size_t total = 0;
    const char* pAddress = nullptr;
    MEMORY_BASIC_INFORMATION region;
    while (VirtualQuery(pAddress, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const char* pNext = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (pNext <= pAddress) break;  // the top of the address space
        pAddress = pNext;
    }
    return total;
}
