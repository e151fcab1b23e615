#pragma once
#include "script/ScriptablePluginObjectBase.h"

// The object page script gets for the plug-in element: the method TestDlg runs the dialog
// test, and calling the object itself yields a fixed string. No properties, no construction.
class ScriptablePluginObject : public ScriptablePluginObjectBase {
public:
    explicit ScriptablePluginObject(NPP npp);
    ~ScriptablePluginObject() override;

    bool HasMethod(NPIdentifier name) override;
    bool Invoke(NPIdentifier name, const NPVariant* args, uint32_t argCount,
                NPVariant* result) override;
    bool InvokeDefault(const NPVariant* args, uint32_t argCount, NPVariant* result) override;
    bool HasProperty(NPIdentifier name) override;
    bool GetProperty(NPIdentifier name, NPVariant* result) override;
    bool SetProperty(NPIdentifier name, const NPVariant* value) override;
};

NPObject* NewScriptablePluginObject(NPP npp, NPClass* aClass);

// The browser's identifier for "TestDlg", compared with method names. Every PluginInstance
// sets it as it is made, so it is set before any scriptable object exists.
extern NPIdentifier gTestDlgId;

extern NPClass ScriptablePluginObjectClass;
