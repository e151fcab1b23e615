/*
 * Connects the browser's C-style script object calls to C++ virtual methods. Each Class function
 * matches a member type of NPClass, turns the NPObject pointer back into the C++ object and
 * forwards the call. The base methods refuse every request, so a derived class overrides just the
 * operations it supports. An object lives until ClassDeallocate deletes it, and therefore must
 * have been created with new.
 */
#include "script/ScriptablePluginObjectBase.h"

// NPObject() zeroes the class pointer and reference count; the browser writes both once allocation
// has returned. ownerNpp is kept for later calls that need the instance, such as creating another
// object.
ScriptablePluginObjectBase::ScriptablePluginObjectBase(NPP npp) : NPObject(), ownerNpp(npp) {}

ScriptablePluginObjectBase::~ScriptablePluginObjectBase() {}

// Invalidation does not free the object; that is left to ClassDeallocate.
void ScriptablePluginObjectBase::Invalidate() {}

bool ScriptablePluginObjectBase::HasMethod(NPIdentifier) {
    return false;
}

// False reports failure to the browser, and result is left untouched.
bool ScriptablePluginObjectBase::Invoke(NPIdentifier, const NPVariant*, uint32_t, NPVariant*) {
    return false;
}

bool ScriptablePluginObjectBase::InvokeDefault(const NPVariant*, uint32_t, NPVariant*) {
    return false;
}

bool ScriptablePluginObjectBase::HasProperty(NPIdentifier) {
    return false;
}

bool ScriptablePluginObjectBase::GetProperty(NPIdentifier, NPVariant*) {
    return false;
}

bool ScriptablePluginObjectBase::SetProperty(NPIdentifier, const NPVariant*) {
    return false;
}

bool ScriptablePluginObjectBase::RemoveProperty(NPIdentifier) {
    return false;
}

// Neither output is written, so a caller must not read them after false.
bool ScriptablePluginObjectBase::Enumerate(NPIdentifier**, uint32_t*) {
    return false;
}

bool ScriptablePluginObjectBase::Construct(const NPVariant*, uint32_t, NPVariant*) {
    return false;
}

namespace {

// The browser holds the NPObject part; the object around it is found by the conversion
// from base to derived class, which also keeps a null pointer null.
ScriptablePluginObjectBase* PluginObjectOf(NPObject* npobj) {
    // The cast may shift the address, since the NPObject part need not lie at the start of an
    // object with virtual methods. It is valid only for objects that really derive from
    // ScriptablePluginObjectBase.
    return static_cast<ScriptablePluginObjectBase*>(npobj);
}

}  // namespace

void ClassDeallocate(NPObject* npobj) {
    // The virtual destructor runs the object's own class's destructor first.
    delete PluginObjectOf(npobj);
}

void ClassInvalidate(NPObject* npobj) {
    // There is no result to report a null object with, so the call is just dropped.
    if (ScriptablePluginObjectBase* pObject = PluginObjectOf(npobj)) {
        pObject->Invalidate();
    }
}

bool ClassHasMethod(NPObject* npobj, NPIdentifier name) {
    ScriptablePluginObjectBase* pObject = PluginObjectOf(npobj);
    // The test short-circuits: a null object gives the same false as a method that refuses.
    return pObject && pObject->HasMethod(name);
}

bool ClassInvoke(NPObject* npobj, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                 NPVariant* result) {
    ScriptablePluginObjectBase* pObject = PluginObjectOf(npobj);
    return pObject && pObject->Invoke(name, args, argCount, result);
}

bool ClassInvokeDefault(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                        NPVariant* result) {
    ScriptablePluginObjectBase* pObject = PluginObjectOf(npobj);
    return pObject && pObject->InvokeDefault(args, argCount, result);
}

bool ClassHasProperty(NPObject* npobj, NPIdentifier name) {
    ScriptablePluginObjectBase* pObject = PluginObjectOf(npobj);
    return pObject && pObject->HasProperty(name);
}

bool ClassGetProperty(NPObject* npobj, NPIdentifier name, NPVariant* result) {
    ScriptablePluginObjectBase* pObject = PluginObjectOf(npobj);
    return pObject && pObject->GetProperty(name, result);
}

bool ClassSetProperty(NPObject* npobj, NPIdentifier name, const NPVariant* value) {
    ScriptablePluginObjectBase* pObject = PluginObjectOf(npobj);
    return pObject && pObject->SetProperty(name, value);
}

bool ClassRemoveProperty(NPObject* npobj, NPIdentifier name) {
    ScriptablePluginObjectBase* pObject = PluginObjectOf(npobj);
    return pObject && pObject->RemoveProperty(name);
}

bool ClassEnumerate(NPObject* npobj, NPIdentifier** identifiers, uint32_t* count) {
    ScriptablePluginObjectBase* pObject = PluginObjectOf(npobj);
    return pObject && pObject->Enumerate(identifiers, count);
}

bool ClassConstruct(NPObject* npobj, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    ScriptablePluginObjectBase* pObject = PluginObjectOf(npobj);
    // On success the object's own Construct has filled result; for a null object result stays
    // unwritten.
    return pObject && pObject->Construct(args, argCount, result);
}
