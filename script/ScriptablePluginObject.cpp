#include "script/ScriptablePluginObject.h"

#include <cstdio>
#include <cstring>

#include "dialogtest/DialogTest.h"

NPIdentifier gTestDlgId = nullptr;

NPClass ScriptablePluginObjectClass = MakePluginClass(NewScriptablePluginObject);

NPObject* NewScriptablePluginObject(NPP npp, NPClass* aClass) {
    return AllocatePluginObject<ScriptablePluginObject>(npp, aClass);
}

ScriptablePluginObject::ScriptablePluginObject(NPP npp) : ScriptablePluginObjectBase(npp) {}

ScriptablePluginObject::~ScriptablePluginObject() {}

bool ScriptablePluginObject::HasMethod(NPIdentifier name) {
    // The browser interns identifiers, so the same name always comes as the same value.
    return name == gTestDlgId;
}

bool ScriptablePluginObject::Invoke(NPIdentifier name, const NPVariant*, uint32_t, NPVariant*) {
    if (name != gTestDlgId) {
        return false;
    }
    // Returns only once both dialogs have closed. The result stays as the browser set it up.
    return gDialogTest.Run();
}

bool ScriptablePluginObject::InvokeDefault(const NPVariant*, uint32_t, NPVariant* result) {
    static const char kDefaultReturnText[] = "default method return val";

    printf("ScriptablePluginObject default method called!\n");
    // The browser frees the string when it releases the result, so it must come from the
    // browser's allocator. Without memory there is no string to hand over.
    char* pCharacters = static_cast<char*>(NPN_MemAlloc(sizeof kDefaultReturnText));
    if (!pCharacters) {
        return false;
    }
    memcpy(pCharacters, kDefaultReturnText, sizeof kDefaultReturnText);

    NPString str;
    str.UTF8Characters = pCharacters;
    str.UTF8Length = sizeof kDefaultReturnText - 1;
    result->type = NPVariantType_String;
    result->value.stringValue = str;
    return true;
}

bool ScriptablePluginObject::HasProperty(NPIdentifier) {
    return false;
}

bool ScriptablePluginObject::GetProperty(NPIdentifier, NPVariant*) {
    return false;
}

bool ScriptablePluginObject::SetProperty(NPIdentifier, const NPVariant*) {
    return false;
}
