#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uintptr_t kFourGigabytes = uintptr_t(1) << 32;

// While it lives, the heap's next block of a given size lies above 4 GB, so that a pointer
// kept in 32 bits is no longer the pointer. It reserves every free region of the address space
// below 4 GB, then takes blocks of that size until the heap, with no room left below, has
// grown above; the last block taken is given back for the next allocation to find. The
// destructor gives the address space back, and the blocks taken below (not what was
// allocated meanwhile). A 64-bit program's business only.
class HeapAboveFourGigabytes {
public:
    explicit HeapAboveFourGigabytes(size_t blockSize);
    ~HeapAboveFourGigabytes();
    HeapAboveFourGigabytes(const HeapAboveFourGigabytes&) = delete;
    HeapAboveFourGigabytes& operator=(const HeapAboveFourGigabytes&) = delete;

    // False when the heap gave no block above 4 GB.
    bool Ready() const { return ready; }

private:
    std::vector<void*> reserved;
    std::vector<void*> blocksBelow;
    bool ready = false;
};
