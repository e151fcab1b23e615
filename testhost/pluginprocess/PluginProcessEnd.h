#pragma once
#include <windows.h>

#include <string>

#include "testhost/record/PluginProcessEnd.h"

// The problem line for an end: "plug-in hung: ..." or "plug-in process ended with code N
// during call K ...".
std::string DescribePluginProcessEnd(const PluginProcessEnd& end, int hangTimeoutSeconds);
