#pragma once
#include <string>
#include <vector>

#include "testhost/record/RunRecord.h"

// The outcome of a run (a Verdict of record/Judgement.h), as the report's "result:" line, the
// JSON report and the exit status give it. An interrupted run outranks everything, then a run
// that testhost's own run limit ended, then outputs that could not be written, then the
// problems, then the script steps that failed as the page's script would, then a log that
// could not be judged (in a run that called the dialog test).

// Why each script step that could not be done failed, in the order they ran.
std::vector<std::string> StepFailures(const RunRecord& run);

Verdict JudgeRun(const RunRecord& run, const std::vector<Problem>& problems);
