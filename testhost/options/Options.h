#pragma once
#include <string>

#include "testhost/options/RunSettings.h"

// The command line of testhost, parsed. Nothing here touches the plug-in or the desktop.

// Fills options from argv[1..]; returns false with a one-line reason on bad usage.
bool ParseOptions(int argc, char** argv, HostOptions& options, std::string& error);

// Parses "ok,ok", "ok,cancel", "cancel,ok", "cancel,cancel" or "manual".
bool ParseAnswers(const std::string& text, DialogAnswers& answers);

// Parses "X,Y,W,H": X and Y from -100000 to 100000, W and H from 1 to 100000.
bool ParseWindowPlacement(const std::string& text, WindowPlacement& placement);

// The --help text; the options' part comes from the one table of options.
const char* UsageText();

// The one line after a usage error's reason, pointing at --help.
const char* UsageHint();
