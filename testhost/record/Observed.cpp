#include "testhost/record/Observed.h"

std::string CallName(const CallRecord& call) {
    return "call " + std::to_string(call.number) + " " + call.method;
}

const DialogRecord* DialogOf(const ObservedRun& run, int call, int templateId) {
    if (call == 0) return nullptr;
    for (const DialogRecord& dialog : run.dialogs) {
        if (dialog.call == call && dialog.templateId == templateId) return &dialog;
    }
    return nullptr;
}

const InjectionRecord* InjectionOf(const ObservedRun& run, HWND dialog) {
    for (auto it = run.injections.rbegin(); it != run.injections.rend(); ++it) {
        if (it->dialog == dialog) return &*it;
    }
    return nullptr;
}
