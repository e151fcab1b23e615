#pragma once
#include <string>

#include "testhost/record/RunRecord.h"
#include "testhost/report/JsonReader.h"

// A run's record read back from its JSON report (ReportJson), as much of it as the text
// report shows: PrintReport of what this reads prints what the run printed. Every moment is
// kept as a tick 1 + its milliseconds since the run began (0 for one that did not come), so
// that every span between two moments is as the run measured it. False, with why, for a
// JSON value that is no report of a run (one that never began among them).
bool RecordFromJson(const JsonValue& report, RunRecord& run, std::string& error);
