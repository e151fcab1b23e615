// The bytes that arrive from the plug-in process: length-prefixed frames, split and decoded
// as the channel splits and decodes them.
#include "fuzz/targets/Frames.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    SplitAndDecodeFrames(BytesOf(data, size));
    return 0;
}
