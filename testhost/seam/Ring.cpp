/*
 * Moves a byte stream through a shared ring and cuts it back into frames. The writer copies bytes
 * in and then publishes its count; the reader copies them out and then publishes its own, which
 * gives the room back. The bytes taken go through Append to the splitter, whose Next is called
 * until it asks for more or reports a fault.
 */
#include "testhost/seam/Ring.h"

#include <algorithm>
#include <cstring>

#include "testhost/seam/Wire.h"

namespace seam {

namespace {

static_assert((kRingBytes & (kRingBytes - 1)) == 0, "the ring's size is a power of two");

}  // namespace

bool RingReader::Take(std::string& out, size_t mostBytes, bool& tookAny, std::string& fault) {
    tookAny = false;
    const uint32_t written = words.LoadWritten();  // once: the writer may change it meanwhile
    // Unsigned subtraction stays right when the counts pass 2^32: written 5 and read 4294967291
    // give 10.
    const uint32_t available = written - read;
    if (available > kRingBytes) {
        fault = "a ring count beyond the ring (" + std::to_string(written) + " bytes written, " +
                std::to_string(available) + " of them not taken, in a ring of " +
                std::to_string(kRingBytes) + ") came";
        return false;
    }
    const size_t count = std::min<size_t>(available, mostBytes);
    if (count == 0) return true;
    const unsigned char* pBytes = words.Bytes();
    const size_t start = read & (kRingBytes - 1);
    // Bytes that pass the ring's end go on at its base: start 262140 and count 10 copy 4, then 6.
    const size_t first = std::min(count, kRingBytes - start);
    out.append(reinterpret_cast<const char*>(pBytes + start), first);
    out.append(reinterpret_cast<const char*>(pBytes), count - first);
    __atomic_store_n(&read, read + static_cast<uint32_t>(count), __ATOMIC_RELEASE);
    // Stored after the copying, since the writer may overwrite these bytes once it sees the count.
    words.StoreRead(read);
    tookAny = true;
    return true;
}

bool RingWriter::Room(size_t& room, std::string& fault) {
    room = 0;
    const uint32_t taken = words.LoadRead();  // once: the reader may change it meanwhile
    // A reader claiming more than was written wraps to a huge value: written 10 and taken 12 give
    // 4294967294, which the check refuses.
    const uint32_t used = written - taken;
    if (used > kRingBytes) {
        fault = "a ring count beyond the ring (" + std::to_string(taken) + " bytes taken, of " +
                std::to_string(written) + " written) came";
        return false;
    }
    room = kRingBytes - used;
    return true;
}

bool RingWriter::Put(const char* pBytes, size_t count, size_t& put, std::string& fault) {
    put = 0;
    size_t room = 0;
    if (!Room(room, fault)) return false;
    const size_t n = std::min(count, room);
    if (n == 0) return true;
    unsigned char* pRing = words.Bytes();
    const size_t start = written & (kRingBytes - 1);
    const size_t first = std::min(n, kRingBytes - start);
    std::memcpy(pRing + start, pBytes, first);
    std::memcpy(pRing, pBytes + first, n - first);
    written += static_cast<uint32_t>(n);
    // Published after both copies, so a reader that sees the count finds the bytes in place.
    words.StoreWritten(written);
    put = n;
    return true;
}

// What was handed out goes before more is appended, so the bytes kept stay few.
FrameSplitter::Result FrameSplitter::Compacted() {
    pending.erase(0, consumed);
    consumed = 0;
    return Result::NeedMore;
}

FrameSplitter::Result FrameSplitter::Next(std::string& frame, std::string& reason) {
    if (pending.size() - consumed < 4) return Compacted();
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) {
        length |= static_cast<uint32_t>(static_cast<unsigned char>(pending[consumed + i]))
                  << (8 * i);
    }
    // Checked before waiting for the body, so a bad length cannot make pending grow. Nothing is
    // consumed, so another call faults again until Clear.
    if (length < kHeaderBytes || length > kMaxFrameBytes) {
        reason = "a frame of " + std::to_string(length) + " bytes came, outside the format";
        return Result::Fault;
    }
    // The length word stays in pending and is read again once more bytes are appended.
    if (pending.size() - consumed - 4 < length) return Compacted();
    frame.assign(pending, consumed + 4, length);
    consumed += 4 + static_cast<size_t>(length);
    if (consumed == pending.size()) {
        pending.clear();
        consumed = 0;
    }
    return Result::Frame;
}

}  // namespace seam
