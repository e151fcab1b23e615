/*
 * The constructor walks the address space below 4 GB and reserves what is free, then allocates
 * until a block lands above. The order matters: with room left below, the heap could keep growing
 * there. Both kinds of memory are remembered in vectors, from which the destructor gives them
 * back.
 */
#include "tests/instance/HeapAboveFourGigabytes.h"

#include <cstdlib>

namespace {

const uintptr_t kGranularity = 0x10000;  // where a reservation may begin
// Far more than the heap holds below 4 GB here, and few enough to end soon if it never grows.
const size_t kMostBlocks = 4000000;

}  // namespace

HeapAboveFourGigabytes::HeapAboveFourGigabytes(size_t blockSize) {
    MEMORY_BASIC_INFORMATION region;
    for (uintptr_t at = kGranularity; at < kFourGigabytes;
         at = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize) {
        if (VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof region) == 0) break;
        if (region.State != MEM_FREE) continue;
        uintptr_t start = reinterpret_cast<uintptr_t>(region.BaseAddress);
        uintptr_t end = start + region.RegionSize;
        if (end > kFourGigabytes) end = kFourGigabytes;
        // Rounds up to a boundary where a reservation may begin: 0x12345 becomes 0x20000. A region
        // that ends before its first boundary is skipped below.
        start = (start + kGranularity - 1) & ~(kGranularity - 1);
        if (start >= end) continue;
        void* pReserved =
            VirtualAlloc(reinterpret_cast<void*>(start), end - start, MEM_RESERVE, PAGE_NOACCESS);
        if (pReserved != nullptr) reserved.push_back(pReserved);
    }
    while (blocksBelow.size() < kMostBlocks) {
        void* pBlock = std::malloc(blockSize);
        if (pBlock == nullptr) break;
        if (reinterpret_cast<uintptr_t>(pBlock) >= kFourGigabytes) {
            std::free(pBlock);
            ready = true;
            break;
        }
        blocksBelow.push_back(pBlock);
    }
}

HeapAboveFourGigabytes::~HeapAboveFourGigabytes() {
    for (void* pReserved : reserved) VirtualFree(pReserved, 0, MEM_RELEASE);
    for (void* pBlock : blocksBelow) std::free(pBlock);
}
