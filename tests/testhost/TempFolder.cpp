/*
 * Makes a private folder on disk, fills it with given bytes, copied files or subfolders, and
 * deletes the whole tree again. The constructor settles the path that later calls join names onto,
 * and the destructor walks that same path. MinimalPe makes header bytes that a test can hand to
 * Write, and OtherMachine supplies a processor type that does not match the running build.
 */
#include "tests/testhost/TempFolder.h"

#include <cstdio>
#include <cstring>

#include "testhost/base/Owned.h"

const char kNotALibrary[] = "This is a text file, not a library.\n";

namespace {

// Removes a folder's files and subfolders, then the folder.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    OwnedFind search(FindFirstFileA((folder + "\\*").c_str(), &found));
    if (search) {
        do {
            std::string name = found.cFileName;
            // Following ".." would climb out of the folder and delete its neighbours.
            if (name == "." || name == "..") continue;
            std::string entry = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(entry);
            } else {
                DeleteFileA(entry.c_str());
            }
        } while (FindNextFileA(search.Get(), &found));
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

TempFolder::TempFolder() {
    // Shared by all objects of the process, so process 4120 gets names ending in 4120-1, then
    // 4120-2. A name left over from an earlier process with the same id just moves the count on.
    static int createdCount = 0;
    char tempPath[MAX_PATH] = {};
    GetTempPathA(sizeof tempPath, tempPath);
    std::string base = tempPath;
    if (!base.empty() && base.back() == '\\') base.pop_back();
    do {
        path = base + "\\tessavok-testhost-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(++createdCount);
    } while (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
}

TempFolder::~TempFolder() {
    RemoveTree(path);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) {
    std::string entry = PathOf(name);
    if (FILE* pFile = std::fopen(entry.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), pFile);
        std::fclose(pFile);
    }
    return entry;
}

std::string TempFolder::Copy(const std::string& fromPath, const std::string& name) {
    std::string entry = PathOf(name);
    CopyFileA(fromPath.c_str(), entry.c_str(), FALSE);
    return entry;
}

std::string TempFolder::MakeFolder(const std::string& name) {
    std::string entry = PathOf(name);
    CreateDirectoryA(entry.c_str(), nullptr);
    return entry;
}

std::string MinimalPe(WORD machine, WORD characteristics) {
    IMAGE_DOS_HEADER dosHeader = {};
    dosHeader.e_magic = IMAGE_DOS_SIGNATURE;
    // The signature follows the 64-byte DOS header directly, so this is 64 and the whole result is
    // 64 + 4 + 20 = 88 bytes.
    dosHeader.e_lfanew = sizeof dosHeader;
    DWORD signature = IMAGE_NT_SIGNATURE;
    IMAGE_FILE_HEADER fileHeader = {};
    fileHeader.Machine = machine;
    fileHeader.Characteristics = characteristics;

    std::string bytes(reinterpret_cast<const char*>(&dosHeader), sizeof dosHeader);
    bytes.append(reinterpret_cast<const char*>(&signature), sizeof signature);
    bytes.append(reinterpret_cast<const char*>(&fileHeader), sizeof fileHeader);
    return bytes;
}

WORD OtherMachine() {
#if defined(_WIN64)
    return IMAGE_FILE_MACHINE_I386;
#else
    return IMAGE_FILE_MACHINE_AMD64;
#endif
}
