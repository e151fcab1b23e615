#pragma once
#include "testhost/options/RunSettings.h"

// One run of the browser stand-in, from finding the plug-in to the report; returns the exit
// status (see ExitStatus.h). A crash in the plug-in, an interrupt and a run that hangs end
// the process from inside, after the report so far.
int RunHost(const HostOptions& options);
