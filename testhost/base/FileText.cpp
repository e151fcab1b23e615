#include "testhost/base/FileText.h"

#include <windows.h>

#include <cstdio>

#include "testhost/base/WidePath.h"

long long FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string ReadFileFrom(const std::string& path, long long offset) {
    std::string text;
    FILE* pFile = _wfopen(Widen(path).c_str(), L"rb");
    if (pFile == nullptr) return text;
    if (_fseeki64(pFile, offset, SEEK_SET) == 0) {
        // A text grown by doubling would need twice its size at once: too much of an x86
        // process's room for a report at the record's bounds.
        long long size = FileSize(path);
        if (size > offset) text.reserve(static_cast<size_t>(size - offset));
        char buffer[4096];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, pFile)) > 0)
            text.append(buffer, count);
    }
    std::fclose(pFile);
    return text;
}

// "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a". A "\r" stays on its line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        lines.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

std::string NewTempFile(const char* prefix) {
    wchar_t dir[MAX_PATH];
    wchar_t file[MAX_PATH];
    // With 0 as the number, the system picks an unused name and creates the file, which the caller
    // has to delete.
    if (GetTempPathW(MAX_PATH, dir) == 0 ||
        GetTempFileNameW(dir, Widen(prefix).c_str(), 0, file) == 0)
        return std::string();
    return Narrow(file);
}
