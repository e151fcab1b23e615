/*
 * Places a table so that it ends where an inaccessible page begins, and records that page so that
 * a fault there can be recognised. The constructor enters the guard's address in gGuards, the
 * destructor clears it before the memory is freed, and IsPastAGuardedTable compares an address
 * with the entries.
 */
#include "testhost/load/GuardedTable.h"

#include <cstring>

namespace {

// Few tables are out at a time (two per loaded plug-in); the fault filter reads these
// without a lock, so each slot is written whole before it counts.
const int kSlots = 8;
void* volatile gGuards[kSlots] = {};

DWORD PageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

}  // namespace

GuardedTable::GuardedTable(size_t size) {
    DWORD page = PageSize();
    size_t pages = (size + page - 1) / page;
    if (pages == 0) pages = 1;
    size_t usable = pages * page;
    pBlock = VirtualAlloc(nullptr, usable + page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (pBlock == nullptr) return;
    char* pGuard = static_cast<char*>(pBlock) + usable;
    DWORD old = 0;
    if (!VirtualProtect(pGuard, page, PAGE_NOACCESS, &old)) {
        VirtualFree(pBlock, 0, MEM_RELEASE);
        pBlock = nullptr;
        return;
    }
    // With 4096-byte pages a table of 100 bytes starts at offset 3996, so the first byte past it
    // is the guard's first.
    pTable = pGuard - size;
    std::memset(pTable, 0, size);
    for (int i = 0; i < kSlots; ++i) {
        // The exchange claims an empty slot without a lock; slot stays -1 when none is free, which
        // the destructor tests.
        if (InterlockedCompareExchangePointer(&gGuards[i], pGuard, nullptr) == nullptr) {
            slot = i;
            break;
        }
    }
}

GuardedTable::~GuardedTable() {
    if (slot >= 0) InterlockedExchangePointer(&gGuards[slot], nullptr);
    if (pBlock != nullptr) VirtualFree(pBlock, 0, MEM_RELEASE);
}

bool IsPastAGuardedTable(const void* address) {
    static const DWORD page = PageSize();
    const char* pAddress = static_cast<const char*>(address);
    for (int i = 0; i < kSlots; ++i) {
        const char* pGuard = static_cast<const char*>(gGuards[i]);
        if (pGuard != nullptr && pAddress >= pGuard && pAddress < pGuard + page) return true;
    }
    return false;
}
