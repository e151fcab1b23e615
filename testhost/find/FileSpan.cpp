/*
 * Holds the opening words of the damage lines and the two helpers that the PE readers use to
 * compose and throw them.
 */
#include "testhost/find/FileSpan.h"

#include <cstdio>

namespace pefile {

const char kHeaders[] = "its PE headers are damaged: ";
const char kDirectory[] = "its resource directory is damaged: ";
const char kVersion[] = "its version resource is damaged: ";

void Damaged(const char* part, const std::string& what) {
    throw Damage{std::string(part) + what};
}

std::string Hex(uint64_t value) {
    // Sixteen hex digits, the prefix and the terminating zero take 19 characters at most.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace pefile
