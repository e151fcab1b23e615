// One direction's shared-memory ring as a hostile writer may leave it: the first four bytes
// are the writer's count, the next four where the reader's own count starts, the rest the
// ring's bytes. What the reader takes is at most the ring, exactly what the count claims, and
// the frames split out of it are decoded as the channel decodes them.
#include <cstring>
#include <vector>

#include "fuzz/targets/Check.h"
#include "testhost/seam/Ring.h"
#include "testhost/seam/WireBuffer.h"

namespace {

uint32_t WordAt(const unsigned char* data) {
    uint32_t value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size < 8) return 0;
    static std::vector<unsigned char> region(seam::kRingRegionBytes);
    std::fill(region.begin(), region.end(), 0);
    uint32_t start = WordAt(data + 4);
    size_t ringBytes = std::min(size - 8, seam::kRingBytes);
    std::memcpy(region.data() + seam::kRingHeaderBytes, data + 8, ringBytes);
    seam::RingReader reader(region.data(), start);
    reader.Words().StoreWritten(WordAt(data));

    std::string taken, fault;
    bool tookAny = false;
    if (!reader.Take(taken, seam::kMaxMessageBytes, tookAny, fault)) {
        Require(!fault.empty(), "a refused count is named");
        return 0;
    }
    uint32_t claimed = WordAt(data) - start;
    Require(taken.size() == claimed && claimed <= seam::kRingBytes,
            "the reader takes exactly what the count claims, within the ring");

    seam::FrameSplitter splitter;
    splitter.Append(taken);
    std::string frameBytes, reason;
    for (;;) {
        seam::FrameSplitter::Result result = splitter.Next(frameBytes, reason);
        if (result == seam::FrameSplitter::Result::NeedMore) break;
        if (result == seam::FrameSplitter::Result::Fault) {
            Require(!reason.empty(), "a length outside the format is named");
            break;
        }
        seam::Frame frame;
        seam::DecodeFrame(frameBytes, frame);
    }
    return 0;
}
