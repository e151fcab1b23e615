/*
 * Scripting extension of the plug-in interface: variants, identifiers,
 * script objects and their class records.
 */
#ifndef _NP_RUNTIME_H_
#define _NP_RUNTIME_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "npapi.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef char NPUTF8;

/* Not zero-terminated: UTF8Length counts the bytes. */
typedef struct _NPString {
    const NPUTF8* UTF8Characters;
    uint32_t UTF8Length;
} NPString;

typedef enum {
    NPVariantType_Void = 0,
    NPVariantType_Null = 1,
    NPVariantType_Bool = 2,
    NPVariantType_Int32 = 3,
    NPVariantType_Double = 4,
    NPVariantType_String = 5,
    NPVariantType_Object = 6
} NPVariantType;

typedef struct NPObject NPObject;
typedef struct NPClass NPClass;

/* Identifiers are interned by the browser, so equal names give equal
 * values and can be compared directly. */
typedef void* NPIdentifier;

/* The union holds a double, so value sits at offset 8 on both x86 and
 * x64; on x64 the NPString member makes the whole variant 24 bytes. */
typedef struct _NPVariant {
    NPVariantType type;
    union {
        bool boolValue;
        int32_t intValue;
        double doubleValue;
        NPString stringValue;
        NPObject* objectValue;
    } value;
} NPVariant;

void NPN_ReleaseVariantValue(NPVariant* variant);

#define NPVARIANT_IS_VOID(_v) ((_v).type == NPVariantType_Void)
#define NPVARIANT_IS_NULL(_v) ((_v).type == NPVariantType_Null)
#define NPVARIANT_IS_BOOLEAN(_v) ((_v).type == NPVariantType_Bool)
#define NPVARIANT_IS_INT32(_v) ((_v).type == NPVariantType_Int32)
#define NPVARIANT_IS_DOUBLE(_v) ((_v).type == NPVariantType_Double)
#define NPVARIANT_IS_STRING(_v) ((_v).type == NPVariantType_String)
#define NPVARIANT_IS_OBJECT(_v) ((_v).type == NPVariantType_Object)

#define NPVARIANT_TO_BOOLEAN(_v) ((_v).value.boolValue)
#define NPVARIANT_TO_INT32(_v) ((_v).value.intValue)
#define NPVARIANT_TO_DOUBLE(_v) ((_v).value.doubleValue)
#define NPVARIANT_TO_STRING(_v) ((_v).value.stringValue)
#define NPVARIANT_TO_OBJECT(_v) ((_v).value.objectValue)

#define NP_BEGIN_MACRO do {
#define NP_END_MACRO \
    }                \
    while (0)

#define VOID_TO_NPVARIANT(_v)                     \
    NP_BEGIN_MACRO(_v).type = NPVariantType_Void; \
    (_v).value.objectValue = NULL;                \
    NP_END_MACRO

#define NULL_TO_NPVARIANT(_v)                     \
    NP_BEGIN_MACRO(_v).type = NPVariantType_Null; \
    (_v).value.objectValue = NULL;                \
    NP_END_MACRO

#define BOOLEAN_TO_NPVARIANT(_val, _v)            \
    NP_BEGIN_MACRO(_v).type = NPVariantType_Bool; \
    (_v).value.boolValue = !!(_val);              \
    NP_END_MACRO

#define INT32_TO_NPVARIANT(_val, _v)               \
    NP_BEGIN_MACRO(_v).type = NPVariantType_Int32; \
    (_v).value.intValue = _val;                    \
    NP_END_MACRO

#define DOUBLE_TO_NPVARIANT(_val, _v)               \
    NP_BEGIN_MACRO(_v).type = NPVariantType_Double; \
    (_v).value.doubleValue = _val;                  \
    NP_END_MACRO

/* The variant only points at the characters; a string handed back to the
 * browser must come from NPN_MemAlloc, since the browser frees it. */
#define STRINGZ_TO_NPVARIANT(_val, _v)                            \
    NP_BEGIN_MACRO(_v).type = NPVariantType_String;               \
    (_v).value.stringValue.UTF8Characters = (_val);               \
    (_v).value.stringValue.UTF8Length = (uint32_t)(strlen(_val)); \
    NP_END_MACRO

#define STRINGN_TO_NPVARIANT(_val, _len, _v)              \
    NP_BEGIN_MACRO(_v).type = NPVariantType_String;       \
    (_v).value.stringValue.UTF8Characters = (_val);       \
    (_v).value.stringValue.UTF8Length = (uint32_t)(_len); \
    NP_END_MACRO

#define OBJECT_TO_NPVARIANT(_val, _v)               \
    NP_BEGIN_MACRO(_v).type = NPVariantType_Object; \
    (_v).value.objectValue = _val;                  \
    NP_END_MACRO

NPIdentifier NPN_GetStringIdentifier(const NPUTF8* name);
void NPN_GetStringIdentifiers(const NPUTF8** names, int32_t nameCount, NPIdentifier* identifiers);
NPIdentifier NPN_GetIntIdentifier(int32_t intid);
bool NPN_IdentifierIsString(NPIdentifier identifier);
/* The returned string is the caller's, to be freed with NPN_MemFree. */
NPUTF8* NPN_UTF8FromIdentifier(NPIdentifier identifier);
int32_t NPN_IntFromIdentifier(NPIdentifier identifier);

/* Members of a class record. Every one but allocate receives the object
 * that allocate returned. */
typedef NPObject* (*NPAllocateFunctionPtr)(NPP npp, NPClass* aClass);
typedef void (*NPDeallocateFunctionPtr)(NPObject* npobj);
typedef void (*NPInvalidateFunctionPtr)(NPObject* npobj);
typedef bool (*NPHasMethodFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPInvokeFunctionPtr)(NPObject* npobj, NPIdentifier name, const NPVariant* args,
                                    uint32_t argCount, NPVariant* result);
typedef bool (*NPInvokeDefaultFunctionPtr)(NPObject* npobj, const NPVariant* args,
                                           uint32_t argCount, NPVariant* result);
typedef bool (*NPHasPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPGetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, NPVariant* result);
typedef bool (*NPSetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name,
                                         const NPVariant* value);
typedef bool (*NPRemovePropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPEnumerationFunctionPtr)(NPObject* npobj, NPIdentifier** value, uint32_t* count);
typedef bool (*NPConstructFunctionPtr)(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                                       NPVariant* result);

/* structVersion tells the browser how far into the record it may read:
 * enumerate needs at least 2, construct 3. */
struct NPClass {
    uint32_t structVersion;
    NPAllocateFunctionPtr allocate;
    NPDeallocateFunctionPtr deallocate;
    NPInvalidateFunctionPtr invalidate;
    NPHasMethodFunctionPtr hasMethod;
    NPInvokeFunctionPtr invoke;
    NPInvokeDefaultFunctionPtr invokeDefault;
    NPHasPropertyFunctionPtr hasProperty;
    NPGetPropertyFunctionPtr getProperty;
    NPSetPropertyFunctionPtr setProperty;
    NPRemovePropertyFunctionPtr removeProperty;
    NPEnumerationFunctionPtr enumerate;
    NPConstructFunctionPtr construct;
};

#define NP_CLASS_STRUCT_VERSION 3
#define NP_CLASS_STRUCT_VERSION_ENUM 2
#define NP_CLASS_STRUCT_VERSION_CTOR 3

#define NP_CLASS_STRUCT_VERSION_HAS_ENUM(npclass) \
    ((npclass)->structVersion >= NP_CLASS_STRUCT_VERSION_ENUM)
#define NP_CLASS_STRUCT_VERSION_HAS_CTOR(npclass) \
    ((npclass)->structVersion >= NP_CLASS_STRUCT_VERSION_CTOR)

/* Both fields are written by the browser in NPN_CreateObject, after the
 * class's allocate has returned. */
struct NPObject {
    NPClass* _class;
    uint32_t referenceCount;
};

NPObject* NPN_CreateObject(NPP npp, NPClass* aClass);
NPObject* NPN_RetainObject(NPObject* npobj);
void NPN_ReleaseObject(NPObject* npobj);

bool NPN_Invoke(NPP npp, NPObject* npobj, NPIdentifier methodName, const NPVariant* args,
                uint32_t argCount, NPVariant* result);
bool NPN_InvokeDefault(NPP npp, NPObject* npobj, const NPVariant* args, uint32_t argCount,
                       NPVariant* result);
bool NPN_Evaluate(NPP npp, NPObject* npobj, NPString* script, NPVariant* result);
bool NPN_GetProperty(NPP npp, NPObject* npobj, NPIdentifier propertyName, NPVariant* result);
bool NPN_SetProperty(NPP npp, NPObject* npobj, NPIdentifier propertyName, const NPVariant* value);
bool NPN_RemoveProperty(NPP npp, NPObject* npobj, NPIdentifier propertyName);
bool NPN_HasProperty(NPP npp, NPObject* npobj, NPIdentifier propertyName);
bool NPN_HasMethod(NPP npp, NPObject* npobj, NPIdentifier methodName);

void NPN_SetException(NPObject* npobj, const NPUTF8* message);

#ifdef __cplusplus
}
#endif

#endif /* _NP_RUNTIME_H_ */
