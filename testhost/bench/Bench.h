#pragma once
#include <string>

#include "testhost/options/RunSettings.h"

// testhost --bench: loads the plug-in at pluginPath, measures it and prints the ratios.
// Returns the process exit status (0 when every measurement could be taken).
int RunBenchmark(const std::string& pluginPath);

// --bench: finds the plug-in as a run does, then hands it to the benchmark.
int RunBench(const HostOptions& options);
