#include "testhost/check/TopWindows.h"

#include "testhost/record/Names.h"

namespace {

// A dialog of the record shown while the window lived, owned by it.
const DialogRecord* DialogOwnedBy(const RunRecord& run, const TopWindowRecord& window) {
    for (const DialogRecord& dialog : run.observed.dialogs) {
        bool whileAlive = static_cast<LONG>(dialog.shownTick - window.createdTick) >= 0 &&
                          (window.destroyedTick == 0 ||
                           static_cast<LONG>(window.destroyedTick - dialog.shownTick) >= 0);
        if (dialog.owner == window.hwnd && whileAlive) return &dialog;
    }
    return nullptr;
}

}  // namespace

TopWindowJudgement JudgeTopWindow(const RunRecord& run, const TopWindowRecord& window) {
    const std::vector<DialogRecord>& dialogs = run.observed.dialogs;
    TopWindowJudgement judged;
    judged.ownerName = NameWindow(window.owner, run.windows, dialogs, window.ownerClass);
    if (window.dialog) {
        judged.explained = "a dialog, judged with the dialogs";
    } else if (const DialogRecord* pOwned = DialogOwnedBy(run, window)) {
        judged.explained = "the owner of " + NameWindow(pOwned->hwnd, run.windows, dialogs);
    } else if (window.shownTick == 0) {
        judged.explained = "never shown";
    }
    judged.unexpected = judged.explained.empty();
    return judged;
}

void CheckTopWindows(const RunRecord& run, std::vector<Problem>& problems) {
    for (const TopWindowRecord& window : run.observed.topWindows) {
        if (!JudgeTopWindow(run, window).unexpected) continue;
        Problem problem;
        problem.kind = ProblemKind::Windows;
        problem.detail = window.className + " titled \"" + window.title + "\"";
        problem.tick = window.shownTick;
        problem.sentence = "an unexpected window of class {detail} appeared ";
        if (window.call != 0) {
            problem.call = window.call;
            problem.method = run.observed.calls[window.call - 1].method;
            problem.sentence += "during {call}";
        } else if (!window.during.empty()) {
            problem.sentence += "during " + window.during;
        } else {
            problem.sentence += "while no call into the plug-in ran";
        }
        problems.push_back(problem);
    }
}
