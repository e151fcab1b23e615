#include "testhost/script/VariantText.h"

#include <cstdio>

#include "testhost/base/Utf8.h"

namespace {

// A byte that is not part of well-formed UTF-8 shows as \xNN, like a control character.
std::string Escape(const std::string& text, bool quotesToo) {
    return EscapeEachByte(text, [quotesToo](unsigned char c, bool stray, std::string& out) {
        if (quotesToo && (c == '"' || c == '\\')) {
            out += '\\';
            out += static_cast<char>(c);
            return;
        }
        switch (c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (stray || c < 0x20 || c == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    });
}

}  // namespace

std::string EscapeText(const std::string& text) {
    return Escape(text, true);
}

std::string EscapeControls(const std::string& text) {
    return Escape(text, false);
}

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
        std::snprintf(number, sizeof number, "double %g", variant.value.doubleValue);
        return number;
    case NPVariantType_String: {
        const NPString& str = variant.value.stringValue;
        if (str.UTF8Characters == nullptr) return "string without storage";
        return "string \"" + EscapeText(std::string(str.UTF8Characters, str.UTF8Length)) + "\"";
    }
    case NPVariantType_Object:
        return variant.value.objectValue != nullptr ? "object" : "object (null)";
    }
    std::snprintf(number, sizeof number, "variant of unknown type %d",
                  static_cast<int>(variant.type));
    return number;
}
