#pragma once
#include <cstdint>

#include "npruntime.h"
#include "testhost/browser/Misuse.h"

class RecordingBrowser;

namespace seam {

// The object and memory services of one side, as the object bridge needs them: in each
// process the recording browser's (the browser's own in testhost, a local one serving the
// plug-in in the plug-in process).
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

// A recording browser's services. Memory goes through its table, which reaches the current
// browser: there is one per process.
class RecordingRuntime : public ScriptRuntime {
public:
    explicit RecordingRuntime(RecordingBrowser& browser);
    virtual ~RecordingRuntime() = default;

    NPObject* CreateObject(NPClass* pClass) override;
    void RetainObject(NPObject* pObject) override;
    void ReleaseObject(NPObject* pObject) override;
    void* Allocate(uint32_t size) override;
    void Free(void* pBlock) override;
    void ReleaseVariantValue(NPVariant* pVariant) override;
    void NoteMisuse(const Misuse& misuse) override;

private:
    RecordingBrowser& browser;
};

}  // namespace seam
