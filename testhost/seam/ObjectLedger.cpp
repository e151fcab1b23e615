/*
 * Puts the six counts of a ledger into one line of text, in the order of the header's field list;
 * only a count of exactly 1 takes the singular, so zero reads "0 stubs".
 */
#include "testhost/seam/ObjectLedger.h"

namespace seam {

namespace {

std::string Count(uint32_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string ObjectLedger::Text() const {
    return Count(liveObjects, "live object", "live objects") + ", " +
           Count(stubs, "stub", "stubs") + ", " + Count(proxies, "proxy", "proxies") + ", " +
           Count(strayReferences, "stray reference", "stray references") + ", " +
           Count(outstandingBlocks, "memory block", "memory blocks") + " outstanding, " +
           Count(badFrees, "bad free", "bad frees");
}

}  // namespace seam
