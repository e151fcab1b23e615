#pragma once
#include <vector>

#include "testhost/record/Judgement.h"
#include "testhost/record/Problem.h"
#include "testhost/record/RunRecord.h"

// The plug-in's top-level windows of any class, each explained or not. A window is explained
// when it is a dialog (the dialogs' own checks judge it: one of the plug-in's templates, or an
// unexpected window named there), the owner of one of the plug-in's dialogs (the owner rule
// names it, as a window the plug-in made to own its dialog), or was never shown (a hidden
// window that no person sees, such as one that only receives messages). Any other window that
// was shown is an unexpected window.
TopWindowJudgement JudgeTopWindow(const RunRecord& run, const TopWindowRecord& window);

// "an unexpected window of class X titled "Y" appeared during call 1 of TestDlg", one for each
// unexpected window.
void CheckTopWindows(const RunRecord& run, std::vector<Problem>& problems);
