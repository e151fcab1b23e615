#include "tests/dll/LoadedPlugin.h"

#include "tests/support/BuiltFiles.h"

LoadedPlugin::LoadedPlugin() : path(BuiltPluginPath()) {
    if (!path.empty()) {
        module.Reset(LoadLibraryA(path.c_str()));
    }
}

LoadedPlugin::~LoadedPlugin() = default;

std::string LoadedPlugin::Resource(LPCSTR type, WORD id, WORD language) const {
    HRSRC hInfo = FindResourceExA(Handle(), type, MAKEINTRESOURCEA(id), language);
    if (!hInfo) {
        return std::string();
    }
    HGLOBAL hData = LoadResource(Handle(), hInfo);
    const char* pBytes = static_cast<const char*>(LockResource(hData));
    return pBytes ? std::string(pBytes, SizeofResource(Handle(), hInfo)) : std::string();
}

const void* LoadedPlugin::At(DWORD rva) const {
    return reinterpret_cast<const BYTE*>(Handle()) + rva;
}

const void* LoadedPlugin::Directory(int index) const {
    // The test program and the DLL are built for the same architecture, so the native
    // header type matches the image.
    auto pDos = static_cast<const IMAGE_DOS_HEADER*>(At(0));
    auto pNt = static_cast<const IMAGE_NT_HEADERS*>(At(pDos->e_lfanew));
    const IMAGE_DATA_DIRECTORY& entry = pNt->OptionalHeader.DataDirectory[index];
    return entry.VirtualAddress && entry.Size ? At(entry.VirtualAddress) : nullptr;
}
