#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "testhost/record/FoundPlugin.h"

// One MIME type a plug-in DLL registers, with the extensions and open-dialog text that go
// with it (the n-th entry of each '|' list).

struct RegisteredTypes {
    std::vector<MimeEntry> entries;
    std::string damage;  // why the file's version block could not be read, or empty
};

// Reads MIMEType, FileExtents and FileOpenName from the version block's string table
// "040904E4", as a Windows NPAPI browser does, from a PE file's bytes. No entries when the
// file has none.
RegisteredTypes RegisteredTypesOf(std::string_view fileBytes);

// The same, for the file at path.
RegisteredTypes ReadRegisteredTypes(const std::string& path);

// Splits "a|b|c" into its parts; an empty text gives no parts.
std::vector<std::string> SplitBarList(const std::string& text);
