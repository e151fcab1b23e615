/*
 * Turns the version resource's three '|' lists into one MimeEntry per MIME type, pairing them by
 * position. Damage met while reading the strings is passed on in the result.
 */
#include "testhost/find/VersionBlock.h"

#include "testhost/find/VersionResource.h"

std::vector<std::string> SplitBarList(const std::string& text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t start = 0;
    for (;;) {
        size_t bar = text.find('|', start);
        // Empty parts are kept, or the positions in the three lists would shift: "a||c" gives
        // three parts and "a|" gives two.
        parts.push_back(
            text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}

RegisteredTypes RegisteredTypesOf(std::string_view fileBytes) {
    RegisteredTypes result;
    VersionStrings version = ReadVersionStrings(fileBytes);
    result.damage = version.damage;
    std::vector<std::string> types = SplitBarList(version.strings["MIMEType"]);
    std::vector<std::string> extents = SplitBarList(version.strings["FileExtents"]);
    std::vector<std::string> openNames = SplitBarList(version.strings["FileOpenName"]);
    // The MIME list sets the number of entries; missing extents or names stay empty, and surplus
    // ones are ignored.
    for (size_t i = 0; i < types.size(); ++i) {
        MimeEntry entry;
        entry.type = types[i];
        if (i < extents.size()) entry.extents = extents[i];
        if (i < openNames.size()) entry.openName = openNames[i];
        result.entries.push_back(entry);
    }
    return result;
}
