#pragma once
// The shared-memory ring of one direction of the seam, and the frames taken out of the bytes
// it carries. Nothing here calls the system, so the reading side can be fuzzed on its own.
//
// The ring is a byte stream, as a pipe is: frames of Wire.h follow one another, and a frame
// larger than the ring crosses in as many turns as it takes. Its layout in the section:
//   u32 written   at  0   bytes the writer has put in so far, modulo 2^32 (the writer's)
//   u32 read      at 64   bytes the reader has taken so far, modulo 2^32 (the reader's)
//   u32 waiting   at 128  1 while the reader's owner thread blocks in the channel's own wait
//   u32 spinning  at 132  1 while that thread looks at the ring (and spins on the count)
//                         before it blocks: a frame written then needs no event
//   u32 blocked   at 192  1 while the writer waits for room
//   bytes         at 256  the ring itself, kRingBytes
// Each word has a cache line of its own, but for waiting and spinning, which the same thread
// stores and the writer reads together. Each side keeps its own count privately and only
// ever stores it: the other side may be hostile and write anything anywhere in the section,
// so every word read from it is read once and checked before it is used, and every byte is
// copied out before anything looks at it. A word of waiting that the other side set wrongly
// costs that side its own wake-ups, never this side a wait or a spin.
#include <cstddef>
#include <cstdint>
#include <string>

namespace seam {

constexpr size_t kRingBytes = 256u * 1024u;  // a power of two
constexpr size_t kRingHeaderBytes = 256;
constexpr size_t kRingRegionBytes = kRingHeaderBytes + kRingBytes;
// A buffer that the taking of frames keeps from one frame to the next keeps at most this much
// room: enough for every call's frames, not the room of a large message.
constexpr size_t kKeptBufferBytes = 64u * 1024u;

// The words of one region, for both sides.
class RingWords {
public:
    explicit RingWords(unsigned char* pRegion) : pRegion(pRegion) {}

    uint32_t LoadWritten() const { return Load(0); }
    uint32_t LoadRead() const { return Load(64); }
    uint32_t LoadWaiting() const { return Load(128); }
    uint32_t LoadSpinning() const { return Load(132); }
    uint32_t LoadBlocked() const { return Load(192); }
    void StoreWritten(uint32_t value) { Store(0, value); }
    void StoreRead(uint32_t value) { Store(64, value); }
    void StoreWaiting(uint32_t value) { Store(128, value); }
    void StoreSpinning(uint32_t value) { Store(132, value); }
    void StoreBlocked(uint32_t value) { Store(192, value); }
    unsigned char* Bytes() const { return pRegion + kRingHeaderBytes; }

private:
    // Sequentially consistent both ways: a side that says it waits and then looks at the
    // other's count, against one that moves its count and then looks whether anyone waits,
    // cannot both miss each other.
    uint32_t Load(size_t offset) const {
        return __atomic_load_n(reinterpret_cast<uint32_t*>(pRegion + offset), __ATOMIC_SEQ_CST);
    }
    void Store(size_t offset, uint32_t value) {
        __atomic_store_n(reinterpret_cast<uint32_t*>(pRegion + offset), value, __ATOMIC_SEQ_CST);
    }
    unsigned char* pRegion;
};

// The reading side of one region. Take copies out everything the writer has put in since
// the last call; a writer's count that claims more than the ring holds is the writer's fault.
class RingReader {
public:
    // start: the count both sides begin with (0, but for a test of counts that pass 2^32).
    explicit RingReader(unsigned char* pRegion, uint32_t start = 0) : words(pRegion), read(start) {}

    // Appends the new bytes, at most mostBytes, to out; false (fault set) when the writer's
    // count is beyond the ring. tookAny says whether room was made.
    bool Take(std::string& out, size_t mostBytes, bool& tookAny, std::string& fault);
    // Whether the writer has put in bytes not yet taken (a fault counts as some). Safe from
    // another thread than the one that takes, without its lock: a count it reads just before
    // a Take moved it says "some", which only costs the asker one more look.
    bool HasBytes() const {
        return words.LoadWritten() != __atomic_load_n(&read, __ATOMIC_ACQUIRE);
    }
    RingWords& Words() { return words; }

private:
    RingWords words;
    uint32_t read;  // this side's own count; the one in the section is never read back
};

// The writing side of one region. Put copies in as much as there is room for.
class RingWriter {
public:
    explicit RingWriter(unsigned char* pRegion, uint32_t start = 0)
        : words(pRegion), written(start) {}

    // Copies up to count bytes in; put says how many. False (fault set) when the reader's
    // count says it took bytes that were never written.
    bool Put(const char* pBytes, size_t count, size_t& put, std::string& fault);
    // The room there is now; false (fault set) as for Put.
    bool Room(size_t& room, std::string& fault);
    RingWords& Words() { return words; }

private:
    RingWords words;
    uint32_t written;  // this side's own count
};

// Frames out of a byte stream (the ring's, or a pipe's): a u32 length, then that many bytes.
class FrameSplitter {
public:
    enum class Result { Frame, NeedMore, Fault };

    void Append(const std::string& bytes) { pending += bytes; }
    // The next frame without its length word; Fault (reason set) for a length outside the
    // format, which ends the stream.
    Result Next(std::string& frame, std::string& reason);
    size_t PendingBytes() const { return pending.size() - consumed; }
    void Clear() {
        pending.clear();
        consumed = 0;
    }

private:
    Result Compacted();
    std::string pending;
    size_t consumed = 0;  // of pending, already handed out
};

}  // namespace seam
