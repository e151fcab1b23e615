// The bytes that arrive on the record pipe, which in process the plug-in can write into too:
// events taken as they come, in parts of the sizes the input's first byte chooses, as the
// judge's reader thread takes them.
#include "fuzz/targets/Check.h"
#include "testhost/stream/StreamFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size == 0) return 0;
    size_t part = 1 + data[0] % 64;
    stream::StreamReader reader;
    bool broken = false;
    for (size_t at = 1; at < size; at += part) {
        size_t count = size - at < part ? size - at : part;
        reader.Feed(reinterpret_cast<const char*>(data + at), count);
        stream::Event event;
        std::string why;
        for (;;) {
            stream::StreamReader::Take take = reader.Next(event, why);
            if (take == stream::StreamReader::Take::None) break;
            if (take == stream::StreamReader::Take::Broken) {
                Require(!why.empty(), "a broken stream says why");
                broken = true;
                break;
            }
            Require(!broken, "nothing is taken once the stream broke");
            Require(event.body.size() <= stream::BodyLimit(static_cast<uint32_t>(event.kind)),
                    "an event's body keeps its kind's limit");
        }
        Require(reader.Pending() <= size, "the reader keeps no more than it was given");
    }
    return 0;
}
