#pragma once
// The plug-in's view of the browser: the NPN_* functions declared by the NPAPI headers are
// defined in this folder, each calling the matching member of gHostFuncs.
#include "npapi.h"
#include "npfunctions.h"
#include "npruntime.h"

// The NPAPI version the plug-in reports, both to the browser (NP_GetEntryPoints) and to
// itself (NPN_Version). Kept apart from NP_VERSION_MINOR, which differs between header sets.
constexpr int kPluginVersionMajor = 0;
constexpr int kPluginVersionMinor = 27;

// The browser's function table as NP_Initialize copied it. Zero until then; the NPN_*
// functions only read it.
extern NPNetscapeFuncs gHostFuncs;
