#pragma once
#include "script/ScriptablePluginObjectBase.h"

// A script object that answers construction ("new" on it) with another object of its kind.
class ConstructablePluginObject : public ScriptablePluginObjectBase {
public:
    explicit ConstructablePluginObject(NPP npp);
    ~ConstructablePluginObject() override;

    bool Construct(const NPVariant* args, uint32_t argCount, NPVariant* result) override;
};

NPObject* NewConstructablePluginObject(NPP npp, NPClass* aClass);

extern NPClass ConstructablePluginObjectClass;
