#pragma once
#include "testhost/browser/RecordingBrowser.h"
#include "testhost/seam/ObjectBridge.h"
#include "testhost/seam/ObjectLedger.h"
#include "testhost/seam/ScriptRuntime.h"

namespace seam {

// A recording browser's services for the object bridge, in either process: the browser's own
// in testhost, a local one serving the plug-in in the plug-in process. Memory goes through its
// table, which reaches the current browser: there is one per process. The seam knows only
// ScriptRuntime; this is where a recording browser meets it.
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

// A side's ledger: the recording browser's account, and the bridge's stubs and proxies
// (none in process, where there is no bridge).
ObjectLedger LedgerOf(const RecordingBrowser& browser, const ObjectBridge* pBridge);

}  // namespace seam
