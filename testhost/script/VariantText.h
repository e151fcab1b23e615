#pragma once
#include <string>

#include "npruntime.h"
#include "testhost/base/TextEscape.h"
#include "testhost/record/Settings.h"

// A result variant in readable form: void, null, bool true, int 5, double 1.5,
// string "default method return val" (quotes and control characters escaped), object.
std::string DescribeVariant(const NPVariant& variant);

// A value of the page's script as the browser passes it: a string points into value's own
// text, which must outlive the variant, and is the browser's to free (never the plug-in's).
NPVariant VariantOf(const ScriptValue& value);

// The value as DescribeVariant writes the variant it becomes: int 1, string "a", null.
std::string DescribeValue(const ScriptValue& value);
