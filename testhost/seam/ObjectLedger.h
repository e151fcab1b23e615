#pragma once
#include "testhost/record/ObjectCounts.h"
#include "testhost/seam/BodyFields.h"

namespace seam {

// One process's account of script objects and memory at the end of a run, as the record
// keeps it (ObjectCounts): balanced when nothing is live beyond what the process itself
// keeps, no stub or proxy is left and no reference or free went wrong. The plug-in process
// tells its own as Quit's reply, the counts in their order here:
//   liveObjects        objects of the process still referenced
//   stubs              own objects still held for the other process
//   proxies            proxies of the other process's objects still referenced
//   strayReferences    retain/release of an object that was gone
//   outstandingBlocks  NPN_MemAlloc blocks not given back
//   badFrees           frees of memory not handed out
// clang-format off
#define SEAM_OBJECT_LEDGER(FIELD, RANGE) \
    FIELD(U32, liveObjects)              \
    FIELD(U32, stubs)                    \
    FIELD(U32, proxies)                  \
    FIELD(U32, strayReferences)          \
    FIELD(U32, outstandingBlocks)        \
    FIELD(U32, badFrees)
// clang-format on
struct ObjectLedger : ObjectCounts {
    SEAM_BODY_CODE(SEAM_OBJECT_LEDGER)
};

}  // namespace seam
