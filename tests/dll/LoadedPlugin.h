#pragma once
#include <windows.h>

#include <string>

// The built plug-in loaded into the test process with LoadLibrary, as a browser loads it;
// freed again at the end of the test. Handle() is null when loading failed.
class LoadedPlugin {
public:
    LoadedPlugin();
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    HMODULE Handle() const { return hModule; }
    const std::string& Path() const { return path; }

    // The bytes of one resource of the module; empty when it has none of that type, id
    // and language.
    std::string Resource(LPCSTR type, WORD id, WORD language) const;

    // The loaded image's headers; the test program and the DLL are built for the same
    // architecture, so the native header type matches the image.
    const IMAGE_NT_HEADERS* Headers() const;

    // A directory of the loaded image (exports, imports), or null when the image has none.
    const void* Directory(int index) const;

    // The address of an RVA inside the loaded image.
    const void* At(DWORD rva) const;

private:
    std::string path;
    HMODULE hModule;
};
