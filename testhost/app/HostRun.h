#pragma once
#include "testhost/options/RunSettings.h"

// One run of the browser stand-in, from finding the plug-in to the report; returns the exit
// status (0 as expected, 1 the plug-in misbehaved, 2 not found or not loadable).
int RunHost(const HostOptions& options);
