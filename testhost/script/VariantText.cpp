/*
 * Describes a script variant in one short line of text for the step lines and the report, without
 * changing or releasing it.
 */
#include "testhost/script/VariantText.h"

#include <cstdio>

std::string DescribeVariant(const NPVariant& variant) {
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
        // %g keeps six significant digits, so 1234567 reads "1.23457e+06".
        std::snprintf(number, sizeof number, "double %g", variant.value.doubleValue);
        return number;
    case NPVariantType_String: {
        const NPString& str = variant.value.stringValue;
        // A std::string must not be built from a null pointer; an empty string with storage still
        // gives "".
        if (str.UTF8Characters == nullptr) return "string without storage";
        return "string \"" + EscapeText(std::string(str.UTF8Characters, str.UTF8Length)) + "\"";
    }
    case NPVariantType_Object:
        return variant.value.objectValue != nullptr ? "object" : "object (null)";
    }
    // Reached for a type value outside the enumeration.
    std::snprintf(number, sizeof number, "variant of unknown type %d",
                  static_cast<int>(variant.type));
    return number;
}
