#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "testhost/check/RunRecord.h"

// Where in the run each problem was seen, for the timeline: the tick of the record the
// problem is about (the early end, the plug-in process's end, the dialog or the call it
// names, the log line that went wrong), or the end of the calls for a problem about the run
// as a whole.
std::vector<DWORD> ProblemTicks(const RunRecord& run, const std::vector<std::string>& problems);
