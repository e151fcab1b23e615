#include "testhost/browser/Misuse.h"

#include <cstdio>

#include "testhost/base/Utf8.h"
#include "testhost/browser/Identifiers.h"

// Without arguments the rule reads on from the call's name.
std::string PointerText(const void* pValue) {
    if (pValue == nullptr) return "NULL";
    char text[32];
    // The format is spelled out because that of %p differs between C libraries. A 64-bit address
    // needs at most 19 characters with its closing zero.
    std::snprintf(text, sizeof text, "0x%llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pValue)));
    return text;
}

std::string NumberText(long long value) {
    return std::to_string(value);
}

// The text as the plug-in gave it, up to kQuotedBytes (cut at a character's start, and the
// cut said); the report escapes what it cannot show.
std::string QuotedText(const std::string& text) {
    if (text.size() <= kQuotedBytes) return "\"" + text + "\"";
    return "\"" + HeadOfText(text, kQuotedBytes) + "...\"" + CutSaid(text.size());
}

Misuse CalledOffMainThread(const char* call, size_t otherThread) {
    return {call, "",
            "called from other thread " + std::to_string(otherThread) +
                ", not the plug-in's main thread"};
}

Misuse NullName(const char* call, const std::string& arguments) {
    return {call, arguments, "the name is NULL"};
}

Misuse UnknownIdentifier(const char* call, const std::string& arguments) {
    return {call, arguments, "the identifier is not one the browser made"};
}

Misuse NullObject(const char* call, const std::string& arguments) {
    return {call, arguments, "the object is NULL"};
}

Misuse UnknownObject(const char* call, const std::string& arguments) {
    return {call, arguments, "the object is not a live object of the browser's"};
}

Misuse NullValuePointer(const char* call, const std::string& arguments) {
    return {call, arguments, "the value pointer is NULL"};
}

Misuse NullClass(const char* call, const std::string& arguments) {
    return {call, arguments, "the class is NULL"};
}

Misuse ForeignScriptable() {
    return {"NPP_GetValue", "",
            "returned an object the browser did not create with NPN_CreateObject"};
}

bool IsSoundVariant(const NPVariant& variant) {
    switch (variant.type) {
    case NPVariantType_Void:
    case NPVariantType_Null:
    case NPVariantType_Bool:
    case NPVariantType_Int32:
    case NPVariantType_Double:
    case NPVariantType_Object:
        return true;
    case NPVariantType_String:
        // NULL characters with length 0 are an empty string and sound; NULL with length 5 is not.
        return variant.value.stringValue.UTF8Characters != nullptr ||
               variant.value.stringValue.UTF8Length == 0;
    }
    // Reached by a type value outside the enumeration, which the plug-in can store in the field.
    return false;
}

std::string IdentifierText(NPIdentifier identifier) {
    const IdentifierEntry* pEntry = FindIdentifier(identifier);
    if (pEntry == nullptr) return "identifier " + PointerText(identifier);
    return pEntry->isString ? QuotedText(pEntry->name) : NumberText(pEntry->value);
}

std::string ObjectArguments(const void* pObject) {
    return "(object " + PointerText(pObject) + ")";
}

std::string GetValueArguments(bool knownInstance, const void* npp, int variable,
                              const void* value) {
    // A known instance gives (instance, variable 15, value NULL), which stays the same from run to
    // run; an unknown one at 0x12F000 gives (instance 0x12F000, variable 15, value NULL).
    return std::string("(instance") + (knownInstance ? "" : " " + PointerText(npp)) +
           ", variable " + NumberText(variable) + ", value " + PointerText(value) + ")";
}

std::string CreateObjectArguments(bool knownInstance, const void* npp, const void* aClass) {
    return std::string("(instance") + (knownInstance ? "" : " " + PointerText(npp)) + ", class " +
           PointerText(aClass) + ")";
}

Misuse BadResult(const char* member, NPIdentifier name, const NPVariant& result) {
    // For member "go" and type 9 the arguments become (member "go", result of type 9).
    std::string role = name != nullptr ? "member " + IdentifierText(name) + ", result" : "result";
    return BadVariant(std::string("NPClass ") + member, role, result);
}

Misuse BadVariant(const std::string& call, const std::string& role, const NPVariant& variant) {
    if (IsSoundVariant(variant)) return {};
    // Sound variants have already returned an empty record, so a string here must have NULL
    // characters and a length.
    if (variant.type == NPVariantType_String) {
        return {call,
                "(" + role + " string, characters NULL, length " +
                    NumberText(variant.value.stringValue.UTF8Length) + ")",
                "a string variant without characters has a length; its characters were not read"};
    }
    return {call, "(" + role + " of type " + NumberText(static_cast<int>(variant.type)) + ")",
            "the variant's type is not one of the interface's"};
}
