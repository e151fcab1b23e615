#pragma once
#include <map>
#include <string>
#include <string_view>

// Reads the string table of a PE file's version resource from the file's bytes, checking
// every offset and length against the headers, the section table, the resource directory
// and the blocks themselves before it is used: a plug-ins folder may hold damaged files,
// and the system's version functions trust what a file says about itself.
struct VersionStrings {
    // Empty when the file is sound; otherwise one line naming the damage, for instance
    // "its version resource is damaged: its VS_VERSIONINFO block claims 65535 bytes, but
    // the resource holds 900".
    std::string damage;
    // The strings of the table "040904E4" (the name compared without regard to case), in
    // UTF-8; empty when the file has no version resource or no such table.
    std::map<std::string, std::string> strings;
};

VersionStrings ReadVersionStrings(std::string_view fileBytes);
