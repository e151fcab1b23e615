// The scripting members of the table: identifiers, object references and script
// operations, each recorded and then done as a browser does them.
#include <cstring>
#include <utility>

#include "testhost/browser/BrowserTable.h"
#include "testhost/browser/Identifiers.h"

// Script operations on one named member record that member's name with the call.
size_t BrowserTable::RecordMemberCall(const char* name, std::vector<uintptr_t> args,
                                      NPIdentifier member) {
    RecordingBrowser& browser = Browser();
    return browser.Record(name, std::move(args), browser.IdentifierName(member));
}

bool BrowserTable::BoolResult(size_t call, bool answer) {
    Browser().SetCallResult(call, answer);
    return answer;
}

NPIdentifier BrowserTable::GetStringIdentifier(const NPUTF8* name) {
    size_t call = Browser().Record("getstringidentifier", {PtrArg(name)}, Text(name));
    NPIdentifier result = InternStringIdentifier(name);
    Browser().SetCallResult(call, PtrArg(result));
    return result;
}

// The text is the names joined with commas.
void BrowserTable::GetStringIdentifiers(const NPUTF8** names, int32_t nameCount,
                                        NPIdentifier* identifiers) {
    std::string joined;
    for (int32_t i = 0; names != nullptr && i < nameCount; ++i)
        joined += (i == 0 ? "" : ",") + Text(names[i]);
    Browser().Record("getstringidentifiers",
                     {PtrArg(names), IntArg(nameCount), PtrArg(identifiers)}, joined);
    for (int32_t i = 0; names != nullptr && identifiers != nullptr && i < nameCount; ++i)
        identifiers[i] = InternStringIdentifier(names[i]);
}

NPIdentifier BrowserTable::GetIntIdentifier(int32_t intid) {
    size_t call = Browser().Record("getintidentifier", {IntArg(intid)});
    NPIdentifier result = InternIntIdentifier(intid);
    Browser().SetCallResult(call, PtrArg(result));
    return result;
}

bool BrowserTable::IdentifierIsString(NPIdentifier identifier) {
    size_t call = Browser().Record("identifierisstring", {PtrArg(identifier)});
    const IdentifierEntry* pEntry = FindIdentifier(identifier);
    return BoolResult(call, pEntry != nullptr && pEntry->isString);
}

// The caller owns the copy and gives it back with memfree. Null for an integer identifier.
NPUTF8* BrowserTable::UTF8FromIdentifier(NPIdentifier identifier) {
    RecordingBrowser& browser = Browser();
    const IdentifierEntry* pEntry = FindIdentifier(identifier);
    bool isString = pEntry != nullptr && pEntry->isString;
    size_t call = browser.Record("utf8fromidentifier", {PtrArg(identifier)},
                                 isString ? pEntry->name : std::string());
    if (!isString) return nullptr;
    uint32_t size = static_cast<uint32_t>(pEntry->name.size() + 1);
    NPUTF8* pCopy = static_cast<NPUTF8*>(browser.AllocateBlock(size));
    if (pCopy != nullptr) std::memcpy(pCopy, pEntry->name.c_str(), size);
    browser.SetCallResult(call, PtrArg(pCopy));
    return pCopy;
}

// 0 for a string identifier, whose number the interface leaves undefined.
int32_t BrowserTable::IntFromIdentifier(NPIdentifier identifier) {
    size_t call = Browser().Record("intfromidentifier", {PtrArg(identifier)});
    const IdentifierEntry* pEntry = FindIdentifier(identifier);
    int32_t result = pEntry != nullptr && !pEntry->isString ? pEntry->value : 0;
    Browser().SetCallResult(call, IntArg(result));
    return result;
}

NPObject* BrowserTable::CreateObject(NPP npp, NPClass* aClass) {
    RecordingBrowser& browser = Browser();
    size_t call = browser.Record("createobject", {PtrArg(npp), PtrArg(aClass)});
    NPObject* pObject =
        browser.CreateObjectShouldFail() ? nullptr : browser.CreateObject(npp, aClass);
    browser.SetCallResult(call, PtrArg(pObject));
    return pObject;
}

NPObject* BrowserTable::RetainObject(NPObject* obj) {
    size_t call = Browser().Record("retainobject", {PtrArg(obj)});
    NPObject* result = Browser().RetainObject(obj);
    Browser().SetCallResult(call, PtrArg(result));
    return result;
}

void BrowserTable::ReleaseObject(NPObject* obj) {
    Browser().Record("releaseobject", {PtrArg(obj)});
    Browser().ReleaseObject(obj);
}

bool BrowserTable::Invoke(NPP npp, NPObject* obj, NPIdentifier methodName, const NPVariant* args,
                          uint32_t argCount, NPVariant* result) {
    size_t call = RecordMemberCall("invoke",
                                   {PtrArg(npp), PtrArg(obj), PtrArg(methodName), PtrArg(args),
                                    IntArg(argCount), PtrArg(result)},
                                   methodName);
    return BoolResult(call, Browser().InvokeById(obj, methodName, args, argCount, result));
}

bool BrowserTable::InvokeDefault(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount,
                                 NPVariant* result) {
    size_t call = Browser().Record("invokeDefault", {PtrArg(npp), PtrArg(obj), PtrArg(args),
                                                     IntArg(argCount), PtrArg(result)});
    return BoolResult(call, Browser().InvokeDefault(obj, args, argCount, result));
}

// No script engine here: the script is recorded, the result is void and the answer is the
// configured one.
bool BrowserTable::Evaluate(NPP npp, NPObject* obj, NPString* script, NPVariant* result) {
    std::string text;
    if (script != nullptr && script->UTF8Characters != nullptr)
        text.assign(script->UTF8Characters, script->UTF8Length);
    size_t call = Browser().Record(
        "evaluate", {PtrArg(npp), PtrArg(obj), PtrArg(script), PtrArg(result)}, text);
    if (result != nullptr) VOID_TO_NPVARIANT(*result);
    return BoolResult(call, Browser().ResultFor("evaluate") != 0);
}

bool BrowserTable::GetProperty(NPP npp, NPObject* obj, NPIdentifier propertyName,
                               NPVariant* result) {
    size_t call = RecordMemberCall("getproperty",
                                   {PtrArg(npp), PtrArg(obj), PtrArg(propertyName), PtrArg(result)},
                                   propertyName);
    return BoolResult(call, Browser().GetPropertyById(obj, propertyName, result));
}

bool BrowserTable::SetProperty(NPP npp, NPObject* obj, NPIdentifier propertyName,
                               const NPVariant* value) {
    size_t call = RecordMemberCall("setproperty",
                                   {PtrArg(npp), PtrArg(obj), PtrArg(propertyName), PtrArg(value)},
                                   propertyName);
    return BoolResult(call, Browser().SetPropertyById(obj, propertyName, value));
}

bool BrowserTable::RemoveProperty(NPP npp, NPObject* obj, NPIdentifier propertyName) {
    size_t call = RecordMemberCall("removeproperty",
                                   {PtrArg(npp), PtrArg(obj), PtrArg(propertyName)}, propertyName);
    return BoolResult(call, Browser().RemovePropertyById(obj, propertyName));
}

bool BrowserTable::HasProperty(NPP npp, NPObject* obj, NPIdentifier propertyName) {
    size_t call = RecordMemberCall("hasproperty", {PtrArg(npp), PtrArg(obj), PtrArg(propertyName)},
                                   propertyName);
    return BoolResult(call, Browser().HasPropertyById(obj, propertyName));
}

bool BrowserTable::HasMethod(NPP npp, NPObject* obj, NPIdentifier methodName) {
    size_t call =
        RecordMemberCall("hasmethod", {PtrArg(npp), PtrArg(obj), PtrArg(methodName)}, methodName);
    return BoolResult(call, Browser().HasMethodById(obj, methodName));
}

void BrowserTable::ReleaseVariantValue(NPVariant* variant) {
    Browser().Record("releasevariantvalue", {PtrArg(variant)});
    Browser().ReleaseVariantValue(variant);
}

void BrowserTable::SetException(NPObject* obj, const NPUTF8* message) {
    Browser().Record("setexception", {PtrArg(obj), PtrArg(message)}, Text(message));
}

bool BrowserTable::Enumerate(NPP npp, NPObject* obj, NPIdentifier** identifier, uint32_t* count) {
    size_t call = Browser().Record("enumerate",
                                   {PtrArg(npp), PtrArg(obj), PtrArg(identifier), PtrArg(count)});
    return BoolResult(call, Browser().Enumerate(obj, identifier, count));
}

bool BrowserTable::Construct(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount,
                             NPVariant* result) {
    size_t call = Browser().Record(
        "construct", {PtrArg(npp), PtrArg(obj), PtrArg(args), IntArg(argCount), PtrArg(result)});
    return BoolResult(call, Browser().Construct(obj, args, argCount, result));
}
