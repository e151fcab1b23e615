#pragma once
#include <string>
#include <vector>

#include "testhost/check/RunRecord.h"

// What a correct plug-in does in the run: each call of TestDlg returns true after one
// dialog 102 and then one dialog 103, both owned by the window that had the foreground when
// the call began, each owner disabled while its dialog is open and enabled after; each
// dialog 103 injects a move, a press, a release and a move, the click where the click-point
// rule puts it; and c:\log.txt gets 273, 9999, 273 and 3 (OK) or 4 (Cancel) per call, the
// calls in the order they returned. Returns one line per deviation.
std::vector<std::string> FindProblems(const RunRecord& run);
// A run that testhost's run limit cut short is judged only on what it saw whole before then:
// the problems recorded and the misuse. What the limit left undone is not the plug-in's.
std::vector<std::string> ProblemsSeenBeforeTheLimit(const RunRecord& run);

// The log lines one call of TestDlg leaves when dialog 103 is answered with button.
std::vector<std::string> ExpectedLogLines(int secondButton);

// True for a call of TestDlg, the method that runs the dialog test.
bool IsDialogTestCall(const CallRecord& call);
