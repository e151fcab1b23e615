#include "testhost/script/VariantText.h"

#include <cstdio>

#include "testhost/base/Utf8.h"

namespace {

// A byte that is not part of well-formed UTF-8 shows as \xNN, like a control character.
std::string Escape(const std::string& text, bool quotesToo) {
    std::string escaped;
    for (size_t pos = 0; pos < text.size(); ++pos) {
        unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x80) {
            size_t length = Utf8SequenceAt(text, pos);
            if (length == 0) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                escaped += hex;
            } else {
                escaped.append(text, pos, length);
                pos += length - 1;
            }
            continue;
        }
        if (quotesToo && (c == '"' || c == '\\')) {
            escaped += '\\';
            escaped += static_cast<char>(c);
            continue;
        }
        switch (c) {
        case '\r':
            escaped += "\\r";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                escaped += hex;
            } else {
                escaped += static_cast<char>(c);
            }
        }
    }
    return escaped;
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
