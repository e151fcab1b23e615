// The bytes that arrive on a pipe from the plug-in process: length-prefixed frames, each
// length checked as the transport checks it, then decoded as the channel decodes it.
#include "fuzz/targets/Check.h"
#include "testhost/pluginprocess/WireBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    std::string stream = BytesOf(data, size);
    for (size_t at = 0; stream.size() - at >= 4;) {
        uint32_t length = WireReader(stream, at).U32();
        if (length < wire::kHeaderBytes || length > wire::kMaxFrameBytes) break;
        if (stream.size() - at - 4 < length) break;
        Frame frame;
        if (!DecodeFrame(stream.substr(at + 4, length), frame)) break;
        Require(frame.body.size() == length - wire::kHeaderBytes, "the body is the rest");
        at += 4 + size_t(length);
    }
    return 0;
}
