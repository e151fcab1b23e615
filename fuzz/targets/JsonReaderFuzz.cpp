// A JSON report read back (the timelines read recorded runs): any text, a value or a refusal.
#include "fuzz/targets/Check.h"
#include "testhost/report/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    JsonValue value;
    std::string error;
    if (!ParseJson(BytesOf(data, size), value, error)) {
        Require(!error.empty(), "a refusal says why");
        return 0;
    }
    value["run"]["dialogs"][0].Text();
    value[size_t(0)].Integer();
    return 0;
}
