#pragma once
#include <new>

#include "host/HostFuncs.h"

// Base of every script object the plug-in hands the browser. The browser sees only the
// NPObject part and reaches the object through its class record, whose entry functions
// below forward each call to the virtual operation of the object's own class. The defaults
// answer false and write nothing, so a class overrides only what it supports.
class ScriptablePluginObjectBase : public NPObject {
public:
    // _class and referenceCount are the browser's to fill.
    explicit ScriptablePluginObjectBase(NPP npp);
    virtual ~ScriptablePluginObjectBase();
    ScriptablePluginObjectBase(const ScriptablePluginObjectBase&) = delete;
    ScriptablePluginObjectBase& operator=(const ScriptablePluginObjectBase&) = delete;

    virtual void Invalidate();
    virtual bool HasMethod(NPIdentifier name);
    virtual bool Invoke(NPIdentifier name, const NPVariant* args, uint32_t argCount,
                        NPVariant* result);
    virtual bool InvokeDefault(const NPVariant* args, uint32_t argCount, NPVariant* result);
    virtual bool HasProperty(NPIdentifier name);
    virtual bool GetProperty(NPIdentifier name, NPVariant* result);
    virtual bool SetProperty(NPIdentifier name, const NPVariant* value);
    virtual bool RemoveProperty(NPIdentifier name);
    virtual bool Enumerate(NPIdentifier** identifiers, uint32_t* count);
    virtual bool Construct(const NPVariant* args, uint32_t argCount, NPVariant* result);

    // The instance the browser created the object for.
    const NPP ownerNpp;
};

// The class-record members shared by every script class. The browser passes the pointer
// that the record's allocate returned; a null object is answered with false (or nothing).
void ClassDeallocate(NPObject* npobj);
void ClassInvalidate(NPObject* npobj);
bool ClassHasMethod(NPObject* npobj, NPIdentifier name);
bool ClassInvoke(NPObject* npobj, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                 NPVariant* result);
bool ClassInvokeDefault(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                        NPVariant* result);
bool ClassHasProperty(NPObject* npobj, NPIdentifier name);
bool ClassGetProperty(NPObject* npobj, NPIdentifier name, NPVariant* result);
bool ClassSetProperty(NPObject* npobj, NPIdentifier name, const NPVariant* value);
bool ClassRemoveProperty(NPObject* npobj, NPIdentifier name);
bool ClassEnumerate(NPObject* npobj, NPIdentifier** identifiers, uint32_t* count);
bool ClassConstruct(NPObject* npobj, const NPVariant* args, uint32_t argCount, NPVariant* result);

// The allocate member for class T (derived from ScriptablePluginObjectBase, constructed from
// the NPP). Out of memory gives null, which the browser passes on as a failed creation.
// The NPObject part need not be the object's first byte, hence the explicit conversion.
// The nothrow tag is one of its own rather than std::nothrow, which lives in the C++
// runtime library.
template <class T>
NPObject* AllocatePluginObject(NPP npp, NPClass*) {
    T* pObject = new (std::nothrow_t{}) T(npp);
    return static_cast<NPObject*>(pObject);
}

// The class record of a script class: its own allocate and the shared entry functions.
// Used as the initialiser of a record at namespace scope, it is a constant expression, so
// the record is complete before any code of the module runs.
constexpr NPClass MakePluginClass(NPAllocateFunctionPtr allocate) {
    return NPClass{NP_CLASS_STRUCT_VERSION_CTOR,
                   allocate,
                   ClassDeallocate,
                   ClassInvalidate,
                   ClassHasMethod,
                   ClassInvoke,
                   ClassInvokeDefault,
                   ClassHasProperty,
                   ClassGetProperty,
                   ClassSetProperty,
                   ClassRemoveProperty,
                   ClassEnumerate,
                   ClassConstruct};
}
