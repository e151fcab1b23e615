/*
 * Creates, counts and frees script objects and memory blocks, listing each in a set while it
 * exists. Retaining, releasing and freeing look the pointer up first, so one that is not listed
 * adds to the errors and is never dereferenced.
 */
#include "tests/testhost/seam/CountingRuntime.h"

#include <cstdlib>

namespace seam {

NPObject* CountingRuntime::CreateObject(NPClass* pClass) {
    NPObject* pObject =
        pClass->allocate != nullptr ? pClass->allocate(nullptr, pClass) : new NPObject();
    pObject->_class = pClass;
    pObject->referenceCount = 1;
    live.insert(pObject);
    return pObject;
}

void CountingRuntime::RetainObject(NPObject* pObject) {
    if (!IsLive(pObject)) {
        ++errors;
        return;
    }
    ++pObject->referenceCount;
}

void CountingRuntime::ReleaseObject(NPObject* pObject) {
    if (!IsLive(pObject)) {
        ++errors;
        return;
    }
    if (--pObject->referenceCount != 0) return;
    // Taken out before deallocate runs, so a deallocate that comes back here with this object
    // finds it no longer live.
    live.erase(pObject);
    if (pObject->_class->deallocate != nullptr) {
        pObject->_class->deallocate(pObject);
    } else {
        delete pObject;
    }
}

void* CountingRuntime::Allocate(uint32_t size) {
    // Zero bytes still ask for one, since malloc(0) may return null.
    void* pBlock = std::malloc(size == 0 ? 1 : size);
    blocks.insert(pBlock);
    return pBlock;
}

void CountingRuntime::Free(void* pBlock) {
    if (blocks.erase(pBlock) == 0) {
        ++errors;
        return;
    }
    std::free(pBlock);
}

void CountingRuntime::ReleaseVariantValue(NPVariant* pVariant) {
    if (NPVARIANT_IS_STRING(*pVariant))
        Free(const_cast<NPUTF8*>(pVariant->value.stringValue.UTF8Characters));
    if (NPVARIANT_IS_OBJECT(*pVariant)) ReleaseObject(pVariant->value.objectValue);
    VOID_TO_NPVARIANT(*pVariant);
}

}  // namespace seam
