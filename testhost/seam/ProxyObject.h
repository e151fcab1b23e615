#pragma once
#include <cstdint>

#include "npruntime.h"

namespace seam {

class ObjectBridge;

// A proxy of an object of the other process. Its class forwards every member through its
// bridge; the bridge pointer goes null when the bridge ends before the last reference.
struct ProxyObject : NPObject {
    ObjectBridge* pBridge = nullptr;
    uint32_t remoteId = 0;
    uint32_t received = 0;  // how often the object came over (Wire.h)
};

extern NPClass gProxyClass;

}  // namespace seam
