/*
 * Passes the bridge's object and memory requests on to one recording browser, which is held by
 * reference and must outlive this runtime.
 */
#include "testhost/seam/ScriptRuntime.h"

#include "testhost/browser/RecordingBrowser.h"

namespace seam {

RecordingRuntime::RecordingRuntime(RecordingBrowser& browserIn) : browser(browserIn) {}

// The interface carries no plug-in instance, so the browser is given a null one here.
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

}  // namespace seam
