#pragma once
#include <cstdint>
#include <string>

#include "testhost/seam/Wire.h"

namespace seam {

// A window handle crosses as a u64, whatever the width of either process's pointers.
uint64_t HandleToWire(const void* handle);
void* HandleFromWire(uint64_t value);

// Builds a frame's body value by value, in the layout of Wire.h.
class WireWriter {
public:
    WireWriter& U8(uint8_t value);
    WireWriter& U16(uint16_t value);
    WireWriter& U32(uint32_t value);
    WireWriter& I16(int16_t value);
    WireWriter& I32(int32_t value);
    WireWriter& U64(uint64_t value);
    WireWriter& F64(double value);
    WireWriter& Bool(bool value);
    WireWriter& String(const std::string& value);

    const std::string& Data() const { return data; }

private:
    void Fixed(uint64_t value, int bytes);
    void Room(size_t more);
    std::string data;
};

// Reads a body back. Reading past the end, or a bool other than 0 or 1, fails once and for
// good: every later read gives zero and Ok() stays false, so a reader reads everything and
// checks once.
class WireReader {
public:
    explicit WireReader(const std::string& data, size_t offset = 0);

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int16_t I16();
    int32_t I32();
    uint64_t U64();
    double F64();
    bool Bool();
    std::string String();

    bool Ok() const { return ok; }
    bool AtEnd() const { return ok && offset == data.size(); }
    size_t Remaining() const { return ok ? data.size() - offset : 0; }

private:
    uint64_t Fixed(int bytes);
    const std::string& data;
    size_t offset;
    bool ok = true;
};

// A whole frame: header and body as the pipe carries them, length first.
struct Frame {
    FrameKind kind = FrameKind::Post;
    uint32_t sequence = 0;
    Operation operation = Operation::Output;
    std::string body;
};

// The length word and the header that lead a frame's body, as EncodeFrame writes them.
constexpr size_t kFrameLeadBytes = 4 + kHeaderBytes;
void EncodeFrameLead(FrameKind kind, uint32_t sequence, Operation operation, size_t bodyBytes,
                     char (&lead)[kFrameLeadBytes]);
std::string EncodeFrame(const Frame& frame);
// Parses what follows the length word; false for a header that is too short or a kind that
// does not exist.
bool DecodeFrame(const std::string& bytes, Frame& frame);

}  // namespace seam
