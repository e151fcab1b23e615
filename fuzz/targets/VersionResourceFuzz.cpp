// A whole file, as the finder reads every np*.dll: its PE header and the MIME types its
// version block registers.
#include "fuzz/targets/Check.h"
#include "testhost/find/PeHeader.h"
#include "testhost/find/VersionBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    std::string_view file = SpanOf(data, size);
    PeInfoOf(file);
    RegisteredTypes types = RegisteredTypesOf(file);
    Require(types.damage.empty() || types.entries.empty(), "a damaged file registers nothing");
    Require(IsUtf8(types.damage), "the damage line is UTF-8");
    for (const MimeEntry& entry : types.entries) {
        Require(IsUtf8(entry.type) && IsUtf8(entry.extents) && IsUtf8(entry.openName),
                "the registered strings are UTF-8");
    }
    return 0;
}
