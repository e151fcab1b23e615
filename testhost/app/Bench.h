#pragma once
#include <string>

// testhost --bench: loads the plug-in at pluginPath, measures it and prints the ratios.
// Returns the process exit status (0 when every measurement could be taken).
int RunBenchmark(const std::string& pluginPath);
