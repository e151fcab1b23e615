/*
 * Maps the built DLL into the test process and reads its headers, directories and resources
 * straight from the mapped image. The constructor's load decides what the rest can do: the other
 * methods work on Handle(), so a test asserts it non-null first. Headers() and Directory() go
 * through At(), which adds an RVA to the module's base address.
 */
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

bool LoadedPlugin::Contains(const void* pAddress) const {
    HMODULE hOwner = nullptr;
    // Without the unchanged-refcount flag each call would add a reference, and the DLL would stay
    // mapped after this object frees it.
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        static_cast<LPCSTR>(pAddress), &hOwner);
    return hOwner != nullptr && hOwner == Handle();
}

const IMAGE_NT_HEADERS* LoadedPlugin::Headers() const {
    auto pDos = static_cast<const IMAGE_DOS_HEADER*>(At(0));
    return static_cast<const IMAGE_NT_HEADERS*>(At(pDos->e_lfanew));
}

const void* LoadedPlugin::Directory(int index) const {
    const IMAGE_DATA_DIRECTORY& entry = Headers()->OptionalHeader.DataDirectory[index];
    return entry.VirtualAddress && entry.Size ? At(entry.VirtualAddress) : nullptr;
}
