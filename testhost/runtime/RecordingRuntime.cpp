/*
 * Passes the object bridge's requests on to one recording browser, held by reference, which must
 * therefore outlive the runtime. Object, variant and misuse requests go to the browser's methods,
 * memory requests to its function table. LedgerOf reads the browser's and the bridge's counts
 * through const access.
 */
#include "testhost/runtime/RecordingRuntime.h"

namespace seam {

RecordingRuntime::RecordingRuntime(RecordingBrowser& browserIn) : browser(browserIn) {}

NPObject* RecordingRuntime::CreateObject(NPClass* pClass) {
    return browser.CreateObject(nullptr, pClass);
}

void RecordingRuntime::RetainObject(NPObject* pObject) {
    browser.RetainObject(pObject);
}

void RecordingRuntime::ReleaseObject(NPObject* pObject) {
    browser.ReleaseObject(pObject);
}

void* RecordingRuntime::Allocate(uint32_t size) {
    // Pairs with Free: a block from this table's memalloc goes back through the same table's
    // memfree.
    return browser.Table()->memalloc(size);
}

void RecordingRuntime::Free(void* pBlock) {
    browser.Table()->memfree(pBlock);
}

void RecordingRuntime::NoteMisuse(const Misuse& misuse) {
    browser.NoteMisuse(misuse);
}

void RecordingRuntime::ReleaseVariantValue(NPVariant* pVariant) {
    browser.ReleaseVariantValue(pVariant);
}

ObjectLedger LedgerOf(const RecordingBrowser& browser, const ObjectBridge* pBridge) {
    ObjectLedger ledger;
    // Each count is narrowed to the ledger's 32 bits.
    ledger.liveObjects = static_cast<uint32_t>(browser.LiveObjectCount());
    ledger.stubs = pBridge != nullptr ? static_cast<uint32_t>(pBridge->StubCount()) : 0;
    ledger.proxies = pBridge != nullptr ? static_cast<uint32_t>(pBridge->ProxyCount()) : 0;
    ledger.strayReferences = static_cast<uint32_t>(browser.StrayReferenceCount());
    ledger.outstandingBlocks = static_cast<uint32_t>(browser.OutstandingBlocks());
    ledger.badFrees = static_cast<uint32_t>(browser.BadFreeCount());
    return ledger;
}

}  // namespace seam
