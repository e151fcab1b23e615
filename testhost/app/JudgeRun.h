#pragma once
#include <string>
#include <vector>

#include "testhost/options/RunSettings.h"

// A run as the judge makes it: the outputs resolved and checked, the browser process started
// with the record pipe, the stream read as it comes, the run limit and the silence of the
// browser process watched from here, and the report, the JSON report, the timeline and the
// exit status from what was received. args are the user's, without the program's name.
int RunJudge(const HostOptions& options, const std::vector<std::string>& args);
