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

    // The loaded image's headers; the test program and the DLL are built for the same
    // architecture, so the native header type matches the image.
    const IMAGE_NT_HEADERS* Headers() const;

    // A directory of the loaded image (exports, imports), or null when the image has none.
    const void* Directory(int index) const;

    // The address of an RVA inside the loaded image.
    const void* At(DWORD rva) const;

    // True when the address lies in the loaded image (code or data of the plug-in).
    bool Contains(const void* pAddress) const;

    // An export by name as the entry point's own type; null when there is none.
    // GetProcAddress gives a generic pointer; going through void (*)() is the sanctioned way
    // to turn it into the entry point's own type.
    template <typename Func>
    Func Entry(const char* name) const {
        return reinterpret_cast<Func>(reinterpret_cast<void (*)()>(GetProcAddress(Handle(), name)));
    }

private:
    std::string path;
    OwnedModule module;
};
