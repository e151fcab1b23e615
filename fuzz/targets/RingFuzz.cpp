// One direction's shared-memory ring as a hostile peer may leave it: the first four bytes
// are the writer's count, the next four where the reader's own count starts, the rest the
// ring's bytes. What the reader takes is at most the ring, exactly what the count claims, and
// the frames split out of it are decoded as the channel decodes them. Then the other way: a
// writer whose own count is the first word finds the second as a hostile reader's count, and
// puts the rest in no further than the room there is.
#include <cstring>
#include <vector>

#include "fuzz/targets/Frames.h"
#include "testhost/seam/Ring.h"

namespace {

uint32_t WordAt(const unsigned char* data) {
    uint32_t value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

void WriteAgainstHostileReader(const unsigned char* data, size_t size) {
    static std::vector<unsigned char> region(seam::kRingRegionBytes);
    seam::RingWriter writer(region.data(), WordAt(data));
    writer.Words().StoreRead(WordAt(data + 4));
    size_t put = 0;
    std::string fault;
    if (!writer.Put(reinterpret_cast<const char*>(data + 8), size - 8, put, fault)) {
        Require(!fault.empty(), "a refused count is named");
        return;
    }
    uint32_t used = WordAt(data) - WordAt(data + 4);
    Require(put <= size - 8 && put <= seam::kRingBytes - used,
            "the writer puts in no more than the room the reader's count leaves");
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

    WriteAgainstHostileReader(data, size);

    std::string taken, fault;
    bool tookAny = false;
    if (!reader.Take(taken, seam::kMaxMessageBytes, tookAny, fault)) {
        Require(!fault.empty(), "a refused count is named");
        return 0;
    }
    uint32_t claimed = WordAt(data) - start;
    Require(taken.size() == claimed && claimed <= seam::kRingBytes,
            "the reader takes exactly what the count claims, within the ring");

    SplitAndDecodeFrames(taken);
    return 0;
}
