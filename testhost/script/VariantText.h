#pragma once
#include <string>

#include "npruntime.h"

// A result variant in readable form: void, null, bool true, int 5, double 1.5,
// string "default method return val" (quotes and control characters escaped), object.
std::string DescribeVariant(const NPVariant& variant);

// Text with '"', '\\' and control characters escaped the C way (\r, \n, \t, \xNN).
std::string EscapeText(const std::string& text);

// Only the control characters escaped, for a line shown on its own.
std::string EscapeControls(const std::string& text);
