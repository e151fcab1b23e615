#pragma once
#include <cstdint>
#include <string>

#include "testhost/record/ObjectCounts.h"

namespace seam {

class WireReader;
class WireWriter;

// One process's account of script objects and memory at the end of a run: balanced when
// nothing is live beyond what the process itself keeps, no stub or proxy is left and no
// reference or free went wrong. The plug-in process tells its own as Quit's reply, in the
// layout Write gives: the six counts, u32 each, in their order here.
struct ObjectLedger : ObjectCounts {
    void Write(WireWriter& out) const;
    bool Read(WireReader& in);
};

}  // namespace seam
