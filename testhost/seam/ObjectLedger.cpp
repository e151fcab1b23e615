/*
 * Turns the six counts of a ledger into wire values, back again, and into one line of text.
 * Writing and reading go through the same fields in the same order, so a change to one has to be
 * made in the other.
 */
#include "testhost/seam/ObjectLedger.h"

#include "testhost/seam/WireBuffer.h"

namespace seam {

namespace {

// Only exactly 1 takes the singular, so 0 gives "0 stubs" and 1 gives "1 stub".
std::string Count(uint32_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

void ObjectLedger::Write(WireWriter& out) const {
    out.U32(liveObjects)
        .U32(stubs)
        .U32(proxies)
        .U32(strayReferences)
        .U32(outstandingBlocks)
        .U32(badFrees);
}

bool ObjectLedger::Read(WireReader& in) {
    liveObjects = in.U32();
    stubs = in.U32();
    proxies = in.U32();
    strayReferences = in.U32();
    outstandingBlocks = in.U32();
    badFrees = in.U32();
    // The reader is asked once, after all six values, so on false the fields may already be
    // overwritten.
    return in.Ok();
}

std::string ObjectLedger::Text() const {
    return Count(liveObjects, "live object", "live objects") + ", " +
           Count(stubs, "stub", "stubs") + ", " + Count(proxies, "proxy", "proxies") + ", " +
           Count(strayReferences, "stray reference", "stray references") + ", " +
           Count(outstandingBlocks, "memory block", "memory blocks") + " outstanding, " +
           Count(badFrees, "bad free", "bad frees");
}

}  // namespace seam
