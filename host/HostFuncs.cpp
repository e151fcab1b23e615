#include "host/HostFuncs.h"

NPNetscapeFuncs gHostFuncs;

// Answered from the copied table: the browser is not asked.
void NPN_Version(int* plugin_major, int* plugin_minor, int* browser_major, int* browser_minor) {
    *plugin_major = kPluginVersionMajor;
    *plugin_minor = kPluginVersionMinor;
    *browser_major = gHostFuncs.version >> 8;
    *browser_minor = gHostFuncs.version & 0xFF;
}
