#pragma once
#include <string>

#include "npruntime.h"
#include "testhost/base/TextEscape.h"

// A result variant in readable form: void, null, bool true, int 5, double 1.5,
// string "default method return val" (quotes and control characters escaped), object.
std::string DescribeVariant(const NPVariant& variant);
