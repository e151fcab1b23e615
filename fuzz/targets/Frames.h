#pragma once
#include <string>

#include "fuzz/targets/Check.h"
#include "testhost/seam/Ring.h"
#include "testhost/seam/WireBuffer.h"

// Splits a stream of frames as the channel splits what its ring carries (each length
// checked), and decodes each frame as the channel does.
inline void SplitAndDecodeFrames(const std::string& stream) {
    seam::FrameSplitter splitter;
    splitter.Append(stream);
    std::string bytes, reason;
    for (;;) {
        seam::FrameSplitter::Result result = splitter.Next(bytes, reason);
        if (result == seam::FrameSplitter::Result::NeedMore) return;
        if (result == seam::FrameSplitter::Result::Fault) {
            Require(!reason.empty(), "a length outside the format is named");
            return;
        }
        Require(bytes.size() >= seam::kHeaderBytes && bytes.size() <= seam::kMaxFrameBytes,
                "a frame's length is within the format");
        seam::Frame frame;
        if (seam::DecodeFrame(bytes, frame))
            Require(frame.body.size() == bytes.size() - seam::kHeaderBytes, "the body is the rest");
    }
}
