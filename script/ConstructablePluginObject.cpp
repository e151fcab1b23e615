/*
 * Lets page script use "new" on an object to get another of the same class: the browser's
 * construct call reaches Construct, which asks the browser for an object, and the class record
 * supplies the allocator.
 */
#include "script/ConstructablePluginObject.h"

#include <cstdio>

NPClass ConstructablePluginObjectClass = MakePluginClass(NewConstructablePluginObject);

NPObject* NewConstructablePluginObject(NPP npp, NPClass* aClass) {
    return AllocatePluginObject<ConstructablePluginObject>(npp, aClass);
}

ConstructablePluginObject::ConstructablePluginObject(NPP npp) : ScriptablePluginObjectBase(npp) {}

ConstructablePluginObject::~ConstructablePluginObject() {}

bool ConstructablePluginObject::Construct(const NPVariant*, uint32_t, NPVariant* result) {
    printf("Creating new ConstructablePluginObject!\n");
    // The new object gets the same owning instance as this one.
    NPObject* pObject = NPN_CreateObject(ownerNpp, &ConstructablePluginObjectClass);
    if (!pObject) {
        return false;
    }
    // The one reference the browser gave passes to whoever receives the result.
    result->type = NPVariantType_Object;
    result->value.objectValue = pObject;
    return true;
}
