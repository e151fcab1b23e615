// Script objects as a browser keeps them: creation through the class record, reference
// counts with deallocate at zero, script operations through the record's members, and the
// page's window object.
#include <algorithm>
#include <cstdlib>

#include "testhost/browser/RecordingBrowser.h"

namespace {

// The parentheses zero the new object. CreateObject then sets its class and its count, so nothing
// is filled in here.
NPObject* AllocateWindowObject(NPP, NPClass*) {
    return new NPObject();
}

// Matches the new in AllocateWindowObject. ReleaseObject calls it through the class record when
// the count reaches zero, so the two have to change together.
void DeallocateWindowObject(NPObject* pObject) {
    delete pObject;
}

// The browser's own class for the page window: it answers no script operation.
NPClass gWindowClass = {NP_CLASS_STRUCT_VERSION_CTOR,
                        AllocateWindowObject,
                        DeallocateWindowObject,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr,
                        nullptr};

// Accepts null, because callers of the script operations may pass no result variant.
void SetVoid(NPVariant* pVariant) {
    if (pVariant != nullptr) VOID_TO_NPVARIANT(*pVariant);
}

// The class of a live object, or null when the object cannot be asked anything.
NPClass* ClassOf(NPObject* pObject) {
    // A null answer makes the operations below report false without calling into the plug-in.
    return pObject != nullptr ? pObject->_class : nullptr;
}

}  // namespace

// --- Creation and references ------------------------------------------------------------

NPObject* RecordingBrowser::CreateObject(NPP npp, NPClass* pClass) {
    if (pClass == nullptr) return nullptr;
    NPObject* pObject = nullptr;
    // A class without its own allocate gets a bare NPObject from malloc. ReleaseObject uses free
    // for a class without deallocate, so a class record has to supply the two as a pair.
    if (pClass->allocate != nullptr)
        pObject = pClass->allocate(npp, pClass);
    else
        pObject = static_cast<NPObject*>(std::malloc(sizeof(NPObject)));
    if (pObject == nullptr) return nullptr;
    // Set after allocate has run, so whatever the plug-in's allocator wrote into these two fields
    // is replaced. The count of 1 is the creator's reference.
    pObject->_class = pClass;
    pObject->referenceCount = 1;
    liveObjects.insert(pObject);
    return pObject;
}

// An object that is not in the live set is only counted as stray. Its memory is not touched, since
// it may already have been freed, and the pointer is handed back unchanged.
NPObject* RecordingBrowser::RetainObject(NPObject* pObject) {
    if (pObject == nullptr) return nullptr;
    if (!IsLive(pObject)) {
        ++strayReferences;
        return pObject;
    }
    ++pObject->referenceCount;
    return pObject;
}

void RecordingBrowser::ReleaseObject(NPObject* pObject) {
    if (pObject == nullptr) return;
    if (!IsLive(pObject) || pObject->referenceCount == 0) {
        ++strayReferences;
        return;
    }
    if (--pObject->referenceCount != 0) return;
    // Forgotten before deallocate runs, so a release that deallocate itself makes (an
    // object dropping what it holds) cannot reach this object again.
    liveObjects.erase(pObject);
    ForgetObtained(pObject);  // its address may serve another object next
    ++deallocations;
    if (pObject->_class != nullptr && pObject->_class->deallocate != nullptr)
        pObject->_class->deallocate(pObject);
    else
        std::free(pObject);
}

// Strings go back through FreeBlock, the same call that serves the plug-in's memfree, and objects
// lose one reference. Other types own nothing. The variant ends up void, so releasing it a second
// time does nothing.
void RecordingBrowser::ReleaseVariantValue(NPVariant* pVariant) {
    if (pVariant == nullptr) return;
    if (pVariant->type == NPVariantType_String)
        FreeBlock(const_cast<NPUTF8*>(pVariant->value.stringValue.UTF8Characters));
    else if (pVariant->type == NPVariantType_Object)
        ReleaseObject(pVariant->value.objectValue);
    VOID_TO_NPVARIANT(*pVariant);
}

// Looks the pointer up without following it, so even a pointer to a freed object may be asked
// about.
bool RecordingBrowser::IsLive(NPObject* pObject) const {
    return liveObjects.count(pObject) != 0;
}

size_t RecordingBrowser::LiveObjectCount() const {
    return liveObjects.size();
}

// Answers 0 for an object that is gone, without reading it.
uint32_t RecordingBrowser::ReferenceCount(NPObject* pObject) const {
    return IsLive(pObject) ? pObject->referenceCount : 0;
}

size_t RecordingBrowser::DeallocationCount() const {
    return deallocations;
}

size_t RecordingBrowser::StrayReferenceCount() const {
    return strayReferences;
}

bool RecordingBrowser::TakesExceptionOn(NPObject* pObject) {
    if (pObject == nullptr || IsLive(pObject)) return true;
    NoteMisuse(UnknownObject("NPN_SetException", ObjectArguments(pObject)));
    return false;
}

NPObject* RecordingBrowser::AcceptScriptable(NPObject* pObject) {
    if (pObject == nullptr || IsLive(pObject)) return pObject;
    NoteMisuse(ForeignScriptable());
    return nullptr;
}

// Out of process the plug-in process refused it, and its note came here before the answer.
bool RecordingBrowser::RefusedScriptable() const {
    std::vector<Misuse> noted = Misuses();
    return std::find(noted.begin(), noted.end(), ForeignScriptable()) != noted.end();
}

// Only the plug-in's requests run out of memory; the browser's own objects still come.
bool RecordingBrowser::CreateObjectShouldFail() {
    // The permanent switch is tested first, so while it is on the counted failures are not used
    // up. After FailNextCreateObjects(2) with the switch off, two requests fail and the third
    // succeeds.
    if (createFails) return true;
    if (failNextCreates > 0) {
        --failNextCreates;
        return true;
    }
    return false;
}

// Replaces what was left of an earlier count instead of adding to it; 0 ends the failures.
void RecordingBrowser::FailNextCreateObjects(int count) {
    failNextCreates = count;
}

void RecordingBrowser::SetCreateObjectFails(bool fails) {
    createFails = fails;
}

// --- Script operations ------------------------------------------------------------------

bool RecordingBrowser::HasMethodById(NPObject* pObject, NPIdentifier name) {
    NPClass* pClass = ClassOf(pObject);
    return pClass != nullptr && pClass->hasMethod != nullptr && pClass->hasMethod(pObject, name);
}

bool RecordingBrowser::InvokeById(NPObject* pObject, NPIdentifier name, const NPVariant* args,
                                  uint32_t argCount, NPVariant* result) {
    // Voided before the call, so a member that fails without writing its result, or a class with
    // no invoke at all, still leaves a variant that can be read.
    SetVoid(result);
    NPClass* pClass = ClassOf(pObject);
    bool answer = pClass != nullptr && pClass->invoke != nullptr &&
                  pClass->invoke(pObject, name, args, argCount, result);
    // The result is checked first because && would skip the check when the plug-in answered false,
    // and a bad variant would then reach the caller.
    return KeepSoundResult("invoke", name, result) && answer;
}

// A result the plug-in filled in that cannot be read is noted, and becomes void unread.
bool RecordingBrowser::KeepSoundResult(const char* member, NPIdentifier name, NPVariant* result) {
    // A null result counts as sound, since there is nothing to read.
    if (result == nullptr || IsSoundVariant(*result)) return true;
    // The note is built before the variant is voided, because it describes the bad value. The
    // false returned here turns the whole operation into a failure even if the plug-in answered
    // true.
    NoteMisuse(BadResult(member, name, *result));
    VOID_TO_NPVARIANT(*result);
    return false;
}

bool RecordingBrowser::HasPropertyById(NPObject* pObject, NPIdentifier name) {
    NPClass* pClass = ClassOf(pObject);
    return pClass != nullptr && pClass->hasProperty != nullptr &&
           pClass->hasProperty(pObject, name);
}

bool RecordingBrowser::GetPropertyById(NPObject* pObject, NPIdentifier name, NPVariant* result) {
    SetVoid(result);
    NPClass* pClass = ClassOf(pObject);
    bool answer = pClass != nullptr && pClass->getProperty != nullptr &&
                  pClass->getProperty(pObject, name, result);
    return KeepSoundResult("getProperty", name, result) && answer;
}

bool RecordingBrowser::SetPropertyById(NPObject* pObject, NPIdentifier name,
                                       const NPVariant* value) {
    NPClass* pClass = ClassOf(pObject);
    return pClass != nullptr && pClass->setProperty != nullptr &&
           pClass->setProperty(pObject, name, value);
}

bool RecordingBrowser::RemovePropertyById(NPObject* pObject, NPIdentifier name) {
    NPClass* pClass = ClassOf(pObject);
    return pClass != nullptr && pClass->removeProperty != nullptr &&
           pClass->removeProperty(pObject, name);
}

// The forms that take text turn the name into an identifier and share the ById path, so both kinds
// of call get the same checks.
bool RecordingBrowser::HasMethod(NPObject* pObject, const char* name) {
    return HasMethodById(pObject, Identifier(name));
}

bool RecordingBrowser::Invoke(NPObject* pObject, const char* name, const NPVariant* args,
                              uint32_t argCount, NPVariant* result) {
    return InvokeById(pObject, Identifier(name), args, argCount, result);
}

bool RecordingBrowser::InvokeDefault(NPObject* pObject, const NPVariant* args, uint32_t argCount,
                                     NPVariant* result) {
    SetVoid(result);
    NPClass* pClass = ClassOf(pObject);
    bool answer = pClass != nullptr && pClass->invokeDefault != nullptr &&
                  pClass->invokeDefault(pObject, args, argCount, result);
    // A default call has no member name, so the note gets a null identifier.
    return KeepSoundResult("invokeDefault", nullptr, result) && answer;
}

bool RecordingBrowser::Construct(NPObject* pObject, const NPVariant* args, uint32_t argCount,
                                 NPVariant* result) {
    SetVoid(result);
    NPClass* pClass = ClassOf(pObject);
    // The version is tested before construct is read: a class record built for an older structure
    // version ends before that member.
    bool answer = pClass != nullptr && NP_CLASS_STRUCT_VERSION_HAS_CTOR(pClass) &&
                  pClass->construct != nullptr &&
                  pClass->construct(pObject, args, argCount, result);
    return KeepSoundResult("construct", nullptr, result) && answer;
}

bool RecordingBrowser::HasProperty(NPObject* pObject, const char* name) {
    return HasPropertyById(pObject, Identifier(name));
}

bool RecordingBrowser::GetProperty(NPObject* pObject, const char* name, NPVariant* result) {
    return GetPropertyById(pObject, Identifier(name), result);
}

bool RecordingBrowser::SetProperty(NPObject* pObject, const char* name, const NPVariant* value) {
    return SetPropertyById(pObject, Identifier(name), value);
}

bool RecordingBrowser::RemoveProperty(NPObject* pObject, const char* name) {
    return RemovePropertyById(pObject, Identifier(name));
}

// Like construct, enumerate came with a later structure version, so the version test has to stand
// before the read. On success the identifier array is the plug-in's allocation, passed on to the
// caller.
bool RecordingBrowser::Enumerate(NPObject* pObject, NPIdentifier** identifiers, uint32_t* count) {
    NPClass* pClass = ClassOf(pObject);
    return pClass != nullptr && NP_CLASS_STRUCT_VERSION_HAS_ENUM(pClass) &&
           pClass->enumerate != nullptr && pClass->enumerate(pObject, identifiers, count);
}

void RecordingBrowser::Invalidate(NPObject* pObject) {
    NPClass* pClass = ClassOf(pObject);
    if (pClass != nullptr && pClass->invalidate != nullptr) pClass->invalidate(pObject);
}

// --- The page's window object -----------------------------------------------------------

NPObject* RecordingBrowser::WindowObject(NPP npp) {
    // With one shared window every instance maps to the null key and gets the same object.
    // Otherwise each NPP has its own entry.
    NPP key = windowPerInstance ? npp : nullptr;
    auto found = windowObjects.find(key);
    if (found != windowObjects.end()) return found->second;
    // Goes straight to CreateObject, so the failures set up for the plug-in's requests do not
    // apply here. The map keeps the creation reference, and a failed creation is not stored, so
    // the next request tries again.
    NPObject* pWindow = CreateObject(key, &gWindowClass);
    if (pWindow != nullptr) windowObjects[key] = pWindow;
    return pWindow;
}

// Takes effect at the next lookup. Window objects already made stay in the map under their old
// keys.
void RecordingBrowser::SetWindowObjectPerInstance(bool perInstance) {
    windowPerInstance = perInstance;
}

// With an error and storeAnyway true, GetValue reports the error and still writes the window
// object, which shows whether a plug-in heeds the result or just the pointer.
void RecordingBrowser::SetGetValueResult(NPError result, bool storeAnyway) {
    getValueResult = result;
    getValueStoresAnyway = storeAnyway;
}

void RecordingBrowser::SetProvidesWindowObject(bool provides) {
    providesWindow = provides;
}

NPError RecordingBrowser::GetValue(NPP npp, NPNVariable variable, void* pValue) {
    // Only the window object is known. Other variables always get an error, the configured one if
    // there is one, so success is never reported for a value that was not written.
    if (variable != NPNVWindowNPObject)
        return getValueResult != NPERR_NO_ERROR ? getValueResult : NPERR_GENERIC_ERROR;
    if (!providesWindow)
        return getValueResult != NPERR_NO_ERROR ? getValueResult : NPERR_GENERIC_ERROR;
    bool store = getValueResult == NPERR_NO_ERROR || getValueStoresAnyway;
    // The stored pointer carries a reference of its own, which the receiver has to release, even
    // when the call reports an error.
    if (store && pValue != nullptr) {
        *static_cast<NPObject**>(pValue) = RetainObject(WindowObject(npp));
    }
    return getValueResult;
}
