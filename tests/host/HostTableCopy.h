#pragma once
#include "host/HostFuncs.h"

// Fills gHostFuncs from a browser's table as the module's initialisation does: size,
// version and the members geturl through setexception; everything after stays null.
void CopyIntoHostFuncs(const NPNetscapeFuncs& browserFuncs);
