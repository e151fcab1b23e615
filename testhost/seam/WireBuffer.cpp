/*
 * Turns values into little-endian bytes and back, and puts the length and header before a frame's
 * body. Numbers and bools pass through one Fixed function per direction, which alone knows the
 * byte order; a string adds a byte count before its bytes. The writer has no error state, while
 * the reader notes its first failure in ok and yields zeros or empty strings from then on.
 */
#include "testhost/seam/WireBuffer.h"

#include <cstring>

namespace seam {

uint64_t HandleToWire(const void* handle) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}

void* HandleFromWire(uint64_t value) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

WireWriter& WireWriter::U8(uint8_t value) {
    Fixed(value, 1);
    return *this;
}
WireWriter& WireWriter::U16(uint16_t value) {
    Fixed(value, 2);
    return *this;
}
WireWriter& WireWriter::U32(uint32_t value) {
    Fixed(value, 4);
    return *this;
}
WireWriter& WireWriter::I16(int16_t value) {
    Fixed(static_cast<uint16_t>(value), 2);
    return *this;
}
WireWriter& WireWriter::I32(int32_t value) {
    Fixed(static_cast<uint32_t>(value), 4);
    return *this;
}
WireWriter& WireWriter::U64(uint64_t value) {
    Fixed(value, 8);
    return *this;
}
WireWriter& WireWriter::Bool(bool value) {
    Fixed(value ? 1 : 0, 1);
    return *this;
}

// Copies the bits instead of converting the number, so negative zero and infinities cross
// unchanged.
WireWriter& WireWriter::F64(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Fixed(bits, 8);
    return *this;
}

WireWriter& WireWriter::String(const std::string& value) {
    U32(static_cast<uint32_t>(value.size()));
    Room(value.size());
    data += value;
    return *this;
}

// Lowest byte first: 0x1234 in 2 bytes goes out as 34 12.
void WireWriter::Fixed(uint64_t value, int bytes) {
    Room(static_cast<size_t>(bytes));
    for (int i = 0; i < bytes; ++i) data.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A body that outgrows the string's own few bytes gets room for most of a call's at once, so
// that a reply with a result is one allocation, not one per doubling.
void WireWriter::Room(size_t more) {
    const size_t kFirstRoom = 64;
    // Steps in only while the capacity is below 64; later growth is the string's own. With
    // capacity 15 and 10 bytes held, 30 more reserve 64 and 100 more reserve 110.
    if (data.size() + more > data.capacity() && data.capacity() < kFirstRoom)
        data.reserve(kFirstRoom > data.size() + more ? kFirstRoom : data.size() + more);
}

// Keeps a reference, so the string must outlive the reader. The offset must not exceed its size,
// because the bounds checks subtract it unsigned.
WireReader::WireReader(const std::string& dataIn, size_t offsetIn)
    : data(dataIn), offset(offsetIn) {}

uint64_t WireReader::Fixed(int bytes) {
    if (!ok || data.size() - offset < static_cast<size_t>(bytes)) {
        ok = false;
        return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(static_cast<uint8_t>(data[offset + i])) << (8 * i);
    offset += bytes;
    return value;
}

uint8_t WireReader::U8() {
    return static_cast<uint8_t>(Fixed(1));
}
uint16_t WireReader::U16() {
    return static_cast<uint16_t>(Fixed(2));
}
uint32_t WireReader::U32() {
    return static_cast<uint32_t>(Fixed(4));
}
int16_t WireReader::I16() {
    return static_cast<int16_t>(Fixed(2));
}
int32_t WireReader::I32() {
    return static_cast<int32_t>(static_cast<uint32_t>(Fixed(4)));
}
uint64_t WireReader::U64() {
    return Fixed(8);
}
bool WireReader::Bool() {
    uint64_t value = Fixed(1);
    if (value > 1) ok = false;
    return ok && value == 1;
}

double WireReader::F64() {
    uint64_t bits = Fixed(8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string WireReader::String() {
    uint32_t count = U32();
    // Compares with what is left before copying, so a huge count in a short body fails without
    // allocating for it.
    if (!ok || data.size() - offset < count) {
        ok = false;
        return std::string();
    }
    std::string value = data.substr(offset, count);
    offset += count;
    return value;
}

void EncodeFrameLead(FrameKind kind, uint32_t sequence, Operation operation, size_t bodyBytes,
                     char (&lead)[kFrameLeadBytes]) {
    // The length leaves out its own 4 bytes: a 5-byte body gives length 12, in a frame of 16
    // bytes.
    WireWriter header;
    header.U32(kHeaderBytes + static_cast<uint32_t>(bodyBytes))
        .U8(static_cast<uint8_t>(kind))
        .U32(sequence)
        .U16(static_cast<uint16_t>(operation));
    std::memcpy(lead, header.Data().data(), kFrameLeadBytes);
}

std::string EncodeFrame(const Frame& frame) {
    char lead[kFrameLeadBytes];
    EncodeFrameLead(frame.kind, frame.sequence, frame.operation, frame.body.size(), lead);
    return std::string(lead, kFrameLeadBytes) + frame.body;
}

bool DecodeFrame(const std::string& bytes, Frame& frame) {
    WireReader reader(bytes);
    uint8_t kind = reader.U8();
    frame.sequence = reader.U32();
    frame.operation = static_cast<Operation>(reader.U16());
    // The kinds are 1 to 5 and, apart from them, 0x82. On failure the frame's sequence and
    // operation are already overwritten, its kind and body not.
    if (!reader.Ok() || ((kind < static_cast<uint8_t>(FrameKind::Request) ||
                          kind > static_cast<uint8_t>(FrameKind::Part)) &&
                         kind != static_cast<uint8_t>(FrameKind::ReplyWithOutput))) {
        return false;
    }
    frame.kind = static_cast<FrameKind>(kind);
    // The reads above proved that the 7 header bytes exist, so this start is in range; with
    // nothing after them the body is empty.
    frame.body.assign(bytes, kHeaderBytes, std::string::npos);
    return true;
}

}  // namespace seam
