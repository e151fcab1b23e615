#pragma once
#include <windows.h>

#include <string>

#include "testhost/base/Owned.h"

// The built plug-in loaded into the test process with LoadLibrary, as a browser loads it;
// freed again at the end of the test. Handle() is null when loading failed.
class LoadedPlugin {
public:
    LoadedPlugin();
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    HMODULE Handle() const { return module.Get(); }
    const std::string& Path() const { return path; }

    // The bytes of one resource of the module; empty when it has none of that type, id
    // and language.
    std::string Resource(LPCSTR type, WORD id, WORD language) const;

    // A directory of the loaded image (exports, imports), or null when the image has none.
    const void* Directory(int index) const;

    // The address of an RVA inside the loaded image.
    const void* At(DWORD rva) const;

private:
    std::string path;
    OwnedModule module;
};
