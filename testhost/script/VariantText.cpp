/*
 * Converts between script values, browser variants and readable text. DescribeValue goes through
 * VariantOf and DescribeVariant, so a value passed in and a variant handed back read alike.
 * Nothing here takes ownership of a string or releases one.
 */
#include "testhost/script/VariantText.h"

#include <cstdio>

std::string DescribeVariant(const NPVariant& variant) {
    // Ample for the numeric forms: the longest unknown-type text, with -2147483648, is 35
    // characters.
    char number[64];
    switch (variant.type) {
    case NPVariantType_Void:
        return "void";
    case NPVariantType_Null:
        return "null";
    case NPVariantType_Bool:
        return variant.value.boolValue ? "bool true" : "bool false";
    case NPVariantType_Int32:
        std::snprintf(number, sizeof number, "int %d", static_cast<int>(variant.value.intValue));
        return number;
    case NPVariantType_Double:
        // %g keeps six significant digits, so 0.1234567 reads "double 0.123457".
        std::snprintf(number, sizeof number, "double %g", variant.value.doubleValue);
        return number;
    case NPVariantType_String: {
        const NPString& str = variant.value.stringValue;
        if (str.UTF8Characters == nullptr) return "string without storage";
        // Built from the stated length, because an NPString need not end in a NUL and may contain
        // one.
        return "string \"" + EscapeText(std::string(str.UTF8Characters, str.UTF8Length)) + "\"";
    }
    case NPVariantType_Object:
        return variant.value.objectValue != nullptr ? "object" : "object (null)";
    }
    // Reached when the type field holds a number outside the enumeration.
    std::snprintf(number, sizeof number, "variant of unknown type %d",
                  static_cast<int>(variant.type));
    return number;
}

NPVariant VariantOf(const ScriptValue& value) {
    NPVariant variant;
    VOID_TO_NPVARIANT(variant);
    switch (value.kind) {
    case ScriptValue::Kind::Void:
        break;
    case ScriptValue::Kind::Null:
        NULL_TO_NPVARIANT(variant);
        break;
    case ScriptValue::Kind::Bool:
        BOOLEAN_TO_NPVARIANT(value.boolean, variant);
        break;
    case ScriptValue::Kind::Int32:
        INT32_TO_NPVARIANT(value.int32, variant);
        break;
    case ScriptValue::Kind::Double:
        DOUBLE_TO_NPVARIANT(value.number, variant);
        break;
    case ScriptValue::Kind::String:
        STRINGN_TO_NPVARIANT(value.text.data(), static_cast<uint32_t>(value.text.size()), variant);
        break;
    }
    return variant;
}

std::string DescribeValue(const ScriptValue& value) {
    // The temporary variant is safe to read here, as value outlives the call.
    return DescribeVariant(VariantOf(value));
}
