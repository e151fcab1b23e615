#pragma once
#include <cstddef>

// The test program replaces the global nothrow operator new, which is what the plug-in uses
// for everything it allocates, so that a test can make the next allocation fail and see how
// many allocations were made.
void FailNextNothrowNew();
size_t NothrowNewCount();
