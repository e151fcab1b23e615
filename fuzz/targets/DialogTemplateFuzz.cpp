// The bytes of one dialog template resource.
#include "fuzz/targets/Check.h"
#include "testhost/find/DialogTemplates.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    DialogTemplate dialog;
    if (ParseDialogTemplate(data, size, dialog))
        Require(IsUtf8(dialog.title), "the title is UTF-8");
    return 0;
}
