#pragma once
#include <cstdint>
#include <string>

// One process's account of script objects and memory at the end of a run (the seam carries
// the plug-in process's as seam::ObjectLedger).
struct ObjectCounts {
    uint32_t liveObjects = 0;        // objects of the process still referenced
    uint32_t stubs = 0;              // own objects still held for the other process
    uint32_t proxies = 0;            // proxies of the other process's objects still referenced
    uint32_t strayReferences = 0;    // retain/release of an object that was gone
    uint32_t outstandingBlocks = 0;  // NPN_MemAlloc blocks not given back
    uint32_t badFrees = 0;           // frees of memory not handed out

    // "3 live objects, 0 stubs, 0 proxies, 0 stray references, 0 memory blocks outstanding,
    // 0 bad frees"
    std::string Text() const;
};
