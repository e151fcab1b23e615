#include "testhost/seam/ObjectLedger.h"

#include "testhost/seam/WireBuffer.h"

namespace seam {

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
    return in.Ok();
}

}  // namespace seam
