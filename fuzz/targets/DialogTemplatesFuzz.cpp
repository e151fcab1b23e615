// A whole file, as testhost reads the plug-in's dialog templates out of it.
#include "fuzz/targets/Check.h"
#include "testhost/find/DialogTemplates.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    for (const DialogTemplate& dialog : DialogTemplatesOf(SpanOf(data, size), {102, 103})) {
        Require(dialog.id == 102 || dialog.id == 103, "only the templates asked for");
        Require(IsUtf8(dialog.title), "the title is UTF-8");
        for (const TemplateControl& control : dialog.controls)
            Require(IsUtf8(control.className), "a class name is UTF-8");
    }
    return 0;
}
