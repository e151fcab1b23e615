#include "testhost/find/VersionBlock.h"

#include <windows.h>

namespace {

std::string QueryString(const std::vector<char>& block, const char* key) {
    std::string subBlock = std::string("\\StringFileInfo\\040904E4\\") + key;
    char* pValue = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), subBlock.c_str(), reinterpret_cast<void**>(&pValue), &length) ||
        pValue == nullptr) {
        return std::string();
    }
    return std::string(pValue);
}

}  // namespace

std::vector<std::string> SplitBarList(const std::string& text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t start = 0;
    for (;;) {
        size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}

std::vector<MimeEntry> ReadRegisteredTypes(const std::string& path) {
    std::vector<MimeEntry> entries;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return entries;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return entries;

    std::vector<std::string> types = SplitBarList(QueryString(block, "MIMEType"));
    std::vector<std::string> extents = SplitBarList(QueryString(block, "FileExtents"));
    std::vector<std::string> openNames = SplitBarList(QueryString(block, "FileOpenName"));
    for (size_t i = 0; i < types.size(); ++i) {
        MimeEntry entry;
        entry.type = types[i];
        if (i < extents.size()) entry.extents = extents[i];
        if (i < openNames.size()) entry.openName = openNames[i];
        entries.push_back(entry);
    }
    return entries;
}
