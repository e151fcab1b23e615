// Every message body as it arrives from the plug-in process: the first two bytes name the
// operation (little-endian), the third whether the rest is its request's body or its reply.
// What the operation's reader takes must write back to exactly the same bytes, and the table's
// decoder must agree with the reader.
#include "fuzz/targets/Check.h"
#include "testhost/seam/Messages.h"

namespace {

template <class Body>
seam::Decoded ReadAndWriteBack(const std::string& bytes) {
    Body body;
    if (!seam::ReadBody(bytes, body)) return seam::Decoded::Malformed;
    Require(seam::EncodeBody(body) == bytes, "a body that reads writes back to its own bytes");
    return seam::Decoded::Whole;
}

template <>
seam::Decoded ReadAndWriteBack<seam::None>(const std::string&) {
    return seam::Decoded::NoBody;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size < 3) return 0;
    uint16_t operation = static_cast<uint16_t>(data[0] | data[1] << 8);
    bool reply = (data[2] & 1) != 0;
    std::string bytes = BytesOf(data + 3, size - 3);
    seam::Decoded decoded =
        seam::DecodeBody(operation, reply ? seam::BodySide::Reply : seam::BodySide::Body, bytes);
    seam::Decoded read = seam::Decoded::NoBody;
    switch (static_cast<seam::Operation>(operation)) {
#define SEAM_OPERATION(name, number, kind, body, replyBody, text) \
    case seam::Operation::name:                                   \
        read = reply ? ReadAndWriteBack<seam::replyBody>(bytes)   \
                     : ReadAndWriteBack<seam::body>(bytes);       \
        break;
#include "testhost/seam/OperationTable.h"
#undef SEAM_OPERATION
    }
    Require(read == decoded, "the table's decoder answers as the operation's reader");
    return 0;
}
