#pragma once
#include <windows.h>

#include <string>

#include "testhost/record/RunRecord.h"

// "the browser process" (in process the plug-in's too), "the plug-in process", "process N",
// or "no process" for 0.
std::string ProcessName(const RunRecord& run, DWORD process);
// The same names by role: "the browser process", "the plug-in process".
std::string BrowserProcessName();
std::string PluginProcessName();
// The same for the JSON report: "browser", "plug-in", "other" or "none".
std::string ProcessKey(const RunRecord& run, DWORD process);
// "in, the plug-in in the browser process" or "out, the plug-in in a plug-in process".
std::string ProcessModelText(const RunRecord& run);
