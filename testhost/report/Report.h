#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "testhost/record/RunRecord.h"

// The report on standard output. Everything before the line "measured:" depends only on the
// options and on what the plug-in did; after it come rectangles, positions and timings.
// A pure function of the record: what the checks made of the run is in run.judged.
void PrintReport(std::FILE* pOut, const RunRecord& run);

// The same report as one JSON object; the timeline's problems carry what each concerns.
// Read back by RecordFromJson (report/ReportReader.h) for --report-from.
std::string ReportJson(const RunRecord& run);

// The JSON report of a run that never began (no plug-in found, for instance), so that an
// older report at the same place does not stand for it.
std::string NotRunJson(const std::string& reason, int status);

// The captured output as lines, each with its control characters made visible; a line end
// is a "\n", so a "\r\n" line shows a trailing \r.
std::vector<std::string> TraceLines(const std::string& trace);
