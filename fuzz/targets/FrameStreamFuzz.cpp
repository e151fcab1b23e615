// The bytes that arrive from the plug-in process: length-prefixed frames, split as the
// channel splits the stream its ring carries (each length checked), then decoded as the
// channel decodes each frame.
#include "fuzz/targets/Check.h"
#include "testhost/seam/Ring.h"
#include "testhost/seam/WireBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    seam::FrameSplitter splitter;
    splitter.Append(BytesOf(data, size));
    std::string bytes, reason;
    for (;;) {
        seam::FrameSplitter::Result result = splitter.Next(bytes, reason);
        if (result == seam::FrameSplitter::Result::NeedMore) break;
        if (result == seam::FrameSplitter::Result::Fault) {
            Require(!reason.empty(), "a length outside the format is named");
            break;
        }
        Require(bytes.size() >= seam::kHeaderBytes && bytes.size() <= seam::kMaxFrameBytes,
                "a frame's length is within the format");
        seam::Frame frame;
        if (seam::DecodeFrame(bytes, frame))
            Require(frame.body.size() == bytes.size() - seam::kHeaderBytes, "the body is the rest");
    }
    return 0;
}
