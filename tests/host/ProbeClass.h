#pragma once
#include "npruntime.h"

// A script class for the tests: every member answers true and notes what it was given, so
// a test can see that a call arrived at the class record with its arguments.
struct ProbeLog {
    int allocations = 0;
    int deallocations = 0;
    bool allocateFails = false;
    NPP allocateNpp = nullptr;
    NPClass* allocateClass = nullptr;
    NPObject* lastObject = nullptr;
    const char* lastMember = "";
    NPIdentifier lastName = nullptr;
    const NPVariant* lastArgs = nullptr;
    uint32_t lastArgCount = 0;
    NPVariantType resultTypeOnEntry = NPVariantType_Int32;  // the browser should make it void
};

extern ProbeLog gProbe;

// A class record with every member set and the given structVersion. Resets gProbe.
NPClass MakeProbeClass(uint32_t structVersion = NP_CLASS_STRUCT_VERSION_CTOR);
