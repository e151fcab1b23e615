#pragma once
#include "testhost/options/RunSettings.h"

// One run of the browser stand-in, from finding the plug-in to the record of the run: in the
// browser process (--browser-process) the record goes to the judge over the record pipe,
// which gives the report and the status; otherwise the report is written here. Returns the
// exit status (see ExitStatus.h). A crash in the plug-in, an interrupt and a run that hangs
// end the process from inside, after the record so far.
int RunHost(const HostOptions& options);
