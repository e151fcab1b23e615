#pragma once
#include <cstdint>
#include <string>

// An object the plug-in still held references to when its instance was destroyed, named by
// its class and the way it came (browser/HeldObjects.h keeps the objects it got).
struct HeldObject {
    std::string object;    // "an object of class npX.dll+0x4020", "the window object"
    std::string obtained;  // "NPN_CreateObject", "NPN_GetValue(NPNVWindowNPObject)"
    uint32_t references = 0;
};
