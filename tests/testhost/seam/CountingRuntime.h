#pragma once
#include <map>
#include <set>

#include "testhost/seam/ScriptRuntime.h"

namespace seam {

// A script runtime of its own for each side of a test, so that two sides in one test program
// keep separate accounts: objects with reference counts, and memory blocks.
class CountingRuntime : public ScriptRuntime {
public:
    virtual ~CountingRuntime() = default;

    NPObject* CreateObject(NPClass* pClass) override;
    void RetainObject(NPObject* pObject) override;
    void ReleaseObject(NPObject* pObject) override;
    void* Allocate(uint32_t size) override;
    void Free(void* pBlock) override;
    void ReleaseVariantValue(NPVariant* pVariant) override;

    size_t LiveObjects() const { return live.size(); }
    size_t Blocks() const { return blocks.size(); }
    size_t Errors() const { return errors; }  // references or frees of what is not there
    bool IsLive(NPObject* pObject) const { return live.count(pObject) != 0; }

private:
    std::set<NPObject*> live;
    std::set<void*> blocks;
    size_t errors = 0;
};

}  // namespace seam
