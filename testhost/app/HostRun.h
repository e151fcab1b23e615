#pragma once
#include "testhost/app/Options.h"

// One run of the browser stand-in, from finding the plug-in to the report; returns the exit
// status (0 as expected, 1 the plug-in misbehaved, 2 not found or not loadable).
int RunHost(const HostOptions& options);

// --bench: finds the plug-in as a run does, then hands it to the benchmark.
int RunBench(const HostOptions& options);
