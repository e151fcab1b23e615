#pragma once
#include <string>
#include <vector>

// What the plug-in owes its standard output for the calls the browser made: NP_Initialize
// prints the banner, and every NPP_ callback prints its trace line first, before it looks at
// its instance: the callback's name and "...", with NPP_GetValue's variable in brackets
// ("NPP_GetValue(15)..."). The browser knows which calls it made, so it knows which lines
// the trace must hold, in that order, among whatever else the plug-in printed.
//
// call: "NP_Initialize", "NPP_New", "NPP_GetValue(15)", ...
std::string TraceLineOf(const std::string& call);

// The calls whose line the trace lacks, in the order made. A line counts once, for the first
// call after the line found for the call before it.
std::vector<std::string> CallsMissingTheirTraceLine(const std::string& trace,
                                                    const std::vector<std::string>& calls);
