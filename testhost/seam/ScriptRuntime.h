#pragma once
#include <cstdint>

#include "npruntime.h"
#include "testhost/browser/Misuse.h"

namespace seam {

// The object and memory services of one side, as the object bridge needs them: in each
// process a recording browser's (runtime/RecordingRuntime.h), in the seam's tests one of
// their own. The seam links no browser of its own.
class ScriptRuntime {
public:
    // An object of pClass with one reference, as NPN_CreateObject makes it; null if refused.
    virtual NPObject* CreateObject(NPClass* pClass) = 0;
    virtual void RetainObject(NPObject* pObject) = 0;
    virtual void ReleaseObject(NPObject* pObject) = 0;
    // Memory that Free and ReleaseVariantValue give back (NPN_MemAlloc's).
    virtual void* Allocate(uint32_t size) = 0;
    virtual void Free(void* pBlock) = 0;
    virtual void ReleaseVariantValue(NPVariant* pVariant) = 0;
    // A rule of the interface the plug-in broke at the bridge (a result it cannot send).
    virtual void NoteMisuse(const Misuse&) {}

protected:
    ~ScriptRuntime() = default;
};

}  // namespace seam
