#pragma once
#include <string>
#include <vector>

#include "testhost/record/RunRecord.h"

// What a correct plug-in does in the run: each call of TestDlg returns true after one
// dialog 102 and then one dialog 103, both owned by the window that had the foreground when
// the call began, each owner disabled while its dialog is open and enabled after; each
// dialog 103 injects a move, a press, a release and a move, the click where the click-point
// rule puts it; and c:\log.txt gets 273, 9999, 273 and 3 (OK) or 4 (Cancel) per call, the
// calls in the order they returned. Returns the run's own problems and one per deviation,
// each placed (PlaceProblems).
std::vector<Problem> FindProblems(const RunRecord& run);

// Gives each problem not yet placed the end of the calls (or of the probe, when they never
// ended) as its moment: it is about the run as a whole.
void PlaceProblems(const RunRecord& run, std::vector<Problem>& problems);
// A run that testhost's run limit cut short is judged only on what it saw whole before then:
// the problems recorded and the misuse, each placed. What the limit left undone is not the
// plug-in's.
std::vector<Problem> ProblemsSeenBeforeTheLimit(const RunRecord& run);

// The log lines one call of TestDlg leaves when dialog 103 is answered with button.
std::vector<std::string> ExpectedLogLines(int secondButton);

// True for a call of TestDlg, the method that runs the dialog test.
bool IsDialogTestCall(const CallRecord& call);

// The problem of a plug-in process that hung or ended (DescribePluginProcessEnd), seen when
// the browser noticed it.
Problem ProcessEndProblem(const PluginProcessEnd& end, int hangTimeoutSeconds);
