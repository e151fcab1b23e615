#pragma once
#include <cstdio>

#include "testhost/record/RunRecord.h"
#include "testhost/report/JsonWriter.h"

// What --input-probe found, in the report after "measured:" (a line per call) and in the
// JSON report (the call's fields, and the probe's settings); nothing without the probe.
void PrintInputProbe(std::FILE* pOut, const RunRecord& run);
void WriteCallInputDelay(JsonWriter& json, const RunRecord& run, size_t call);
void WriteInputProbe(JsonWriter& json, const RunRecord& run);
// Inside the report's "timeline": each click as [sentMs, takenMs, pauseEndMs] (takenMs -1 for
// one not taken within its pause) and each focus move with its moment; nothing without it.
void WriteInputProbeSeries(JsonWriter& json, const RunRecord& run);
