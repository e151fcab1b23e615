// A clean Windows has no compiler runtime DLLs, so the plug-in may import only the system's
// own libraries: every imported DLL must be one that lies in the system folder, and none may
// be a mingw runtime library.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/dll/LoadedPlugin.h"

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return text;
}

bool InSystemFolder(const std::string& dllName) {
    char folder[MAX_PATH];
    GetSystemDirectoryA(folder, MAX_PATH);
    std::string path = std::string(folder) + "\\" + dllName;
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> ImportedDlls(const LoadedPlugin& plugin) {
    std::vector<std::string> names;
    auto pDescriptor =
        static_cast<const IMAGE_IMPORT_DESCRIPTOR*>(plugin.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT));
    for (; pDescriptor && pDescriptor->Name; ++pDescriptor) {
        names.push_back(static_cast<const char*>(plugin.At(pDescriptor->Name)));
    }
    return names;
}

TEST(ImportsTest, OnlyTheSystemsOwnDlls) {
    LoadedPlugin plugin;
    ASSERT_NE(plugin.Handle(), nullptr) << plugin.Path();
    std::vector<std::string> names = ImportedDlls(plugin);
    ASSERT_FALSE(names.empty());

    std::vector<std::string> lowerNames;
    for (const std::string& name : names) {
        lowerNames.push_back(Lower(name));
        EXPECT_TRUE(InSystemFolder(name)) << name << " is not a system DLL";
        for (const char* runtime : {"libgcc", "libstdc++", "libwinpthread"}) {
            EXPECT_NE(Lower(name).rfind(runtime, 0), 0u) << name;
        }
    }
    // The plug-in needs the kernel, the window manager and the C runtime.
    for (const char* needed : {"kernel32.dll", "user32.dll", "msvcrt.dll"}) {
        EXPECT_NE(std::find(lowerNames.begin(), lowerNames.end(), needed), lowerNames.end())
            << needed;
    }
}

TEST(ImportsTest, NothingButTheKernelTheWindowManagerAndTheCRuntime) {
    LoadedPlugin plugin;
    ASSERT_NE(plugin.Handle(), nullptr) << plugin.Path();
    std::vector<std::string> lowerNames;
    for (const std::string& name : ImportedDlls(plugin)) lowerNames.push_back(Lower(name));
    std::sort(lowerNames.begin(), lowerNames.end());
    EXPECT_EQ(lowerNames, (std::vector<std::string>{"kernel32.dll", "msvcrt.dll", "user32.dll"}));
}

}  // namespace
