#pragma once
#include "testhost/options/RunSettings.h"

// --report-from: the report of an earlier run, printed from its JSON report alone, and with
// --shots its timeline drawn again; nothing is loaded. Returns the status that run ended
// with, or 2 when the file cannot be read, is no report of a run, or the picture cannot be
// saved.
int ReportFrom(const HostOptions& options);
