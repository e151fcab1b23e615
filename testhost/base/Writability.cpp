/*
 * Finds out whether output can be written by trying it, and returns the reason for a failure or an
 * empty string. The file check opens what exists or briefly creates what is missing. The folder
 * check runs MakeFolders first, then creates and deletes a temporary file there.
 */
#include "testhost/base/Writability.h"

#include <windows.h>

#include "testhost/base/Owned.h"
#include "testhost/base/SystemMessage.h"
#include "testhost/base/WidePath.h"

std::string WhyFileCannotBeWritten(const std::string& path) {
    std::wstring widePath = Widen(path);
    DWORD attributes = GetFileAttributesW(widePath.c_str());
    OwnedFile file;
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "it is a directory";
        file.Reset(CreateFileW(widePath.c_str(), FILE_APPEND_DATA,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    } else {
        // Made only to see that it can be: the system removes it as the handle closes.
        file.Reset(CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    }
    if (!file) return SystemMessage(GetLastError());
    return std::string();
}

void MakeFolders(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i) {
        // For a\b\c the prefixes are a, a\b and a\b\c, parents first, because CreateDirectoryW
        // makes only the last level. Its result is ignored, since it also fails for a folder that
        // exists.
        if (i == dir.size() || dir[i] == '\\' || dir[i] == '/') {
            std::string prefix = dir.substr(0, i);
            if (!prefix.empty() && prefix.back() != ':')
                CreateDirectoryW(Widen(prefix).c_str(), nullptr);
        }
    }
}

std::string WhyFolderCannotBeFilled(const std::string& dir) {
    MakeFolders(dir);
    DWORD attributes = GetFileAttributesW(Widen(dir).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return "it cannot be made: " + SystemMessage(GetLastError());
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return "it is a file, not a folder";
    wchar_t probe[MAX_PATH + 16] = {};
    // Given 0 as the number, GetTempFileNameW creates the file itself, so the probe must be
    // deleted afterwards.
    if (GetTempFileNameW(Widen(dir).c_str(), L"tst", 0, probe) == 0)
        return SystemMessage(GetLastError());
    DeleteFileW(probe);
    return std::string();
}
