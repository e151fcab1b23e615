// The browser functions of the scripting extension: identifiers, object references and
// script operations on objects. Each passes its arguments and the browser's result through.
#include "host/HostFuncs.h"

// Equal names give equal identifiers, so callers can look a name up once and compare identifiers
// afterwards, as the PluginInstance constructor prepares for with "TestDlg".
NPIdentifier NPN_GetStringIdentifier(const NPUTF8* name) {
    return gHostFuncs.getstringidentifier(name);
}

// The caller supplies identifiers with room for nameCount entries.
void NPN_GetStringIdentifiers(const NPUTF8** names, int32_t nameCount, NPIdentifier* identifiers) {
    gHostFuncs.getstringidentifiers(names, nameCount, identifiers);
}

NPIdentifier NPN_GetIntIdentifier(int32_t intid) {
    return gHostFuncs.getintidentifier(intid);
}

bool NPN_IdentifierIsString(NPIdentifier identifier) {
    return gHostFuncs.identifierisstring(identifier);
}

// The string is allocated for the caller, who frees it with NPN_MemFree.
NPUTF8* NPN_UTF8FromIdentifier(NPIdentifier identifier) {
    return gHostFuncs.utf8fromidentifier(identifier);
}

// Only meaningful for an integer identifier; NPN_IdentifierIsString tells the two kinds apart.
int32_t NPN_IntFromIdentifier(NPIdentifier identifier) {
    return gHostFuncs.intfromidentifier(identifier);
}

// The new object carries one reference. PluginInstance::GetScriptableObject keeps that one and
// retains another for its caller, so the first request leaves the count at 2: one for the browser
// to release, one for the destructor.
NPObject* NPN_CreateObject(NPP npp, NPClass* aClass) {
    return gHostFuncs.createobject(npp, aClass);
}

NPObject* NPN_RetainObject(NPObject* npobj) {
    return gHostFuncs.retainobject(npobj);
}

void NPN_ReleaseObject(NPObject* npobj) {
    gHostFuncs.releaseobject(npobj);
}

// After a true return the caller owns what result holds and must hand it to
// NPN_ReleaseVariantValue; args stay the caller's own.
bool NPN_Invoke(NPP npp, NPObject* npobj, NPIdentifier methodName, const NPVariant* args,
                uint32_t argCount, NPVariant* result) {
    return gHostFuncs.invoke(npp, npobj, methodName, args, argCount, result);
}

bool NPN_InvokeDefault(NPP npp, NPObject* npobj, const NPVariant* args, uint32_t argCount,
                       NPVariant* result) {
    return gHostFuncs.invokeDefault(npp, npobj, args, argCount, result);
}

bool NPN_Evaluate(NPP npp, NPObject* npobj, NPString* script, NPVariant* result) {
    return gHostFuncs.evaluate(npp, npobj, script, result);
}

bool NPN_GetProperty(NPP npp, NPObject* npobj, NPIdentifier propertyName, NPVariant* result) {
    return gHostFuncs.getproperty(npp, npobj, propertyName, result);
}

bool NPN_SetProperty(NPP npp, NPObject* npobj, NPIdentifier propertyName, const NPVariant* value) {
    return gHostFuncs.setproperty(npp, npobj, propertyName, value);
}

bool NPN_RemoveProperty(NPP npp, NPObject* npobj, NPIdentifier propertyName) {
    return gHostFuncs.removeproperty(npp, npobj, propertyName);
}

bool NPN_HasProperty(NPP npp, NPObject* npobj, NPIdentifier propertyName) {
    return gHostFuncs.hasproperty(npp, npobj, propertyName);
}

bool NPN_HasMethod(NPP npp, NPObject* npobj, NPIdentifier methodName) {
    return gHostFuncs.hasmethod(npp, npobj, methodName);
}

// Frees a string or drops an object reference held in the variant, so an object needed for longer
// must be retained first.
void NPN_ReleaseVariantValue(NPVariant* variant) {
    gHostFuncs.releasevariantvalue(variant);
}

void NPN_SetException(NPObject* npobj, const NPUTF8* message) {
    gHostFuncs.setexception(npobj, message);
}
