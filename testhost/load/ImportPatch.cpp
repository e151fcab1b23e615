/*
 * Redirects a loaded module's calls of one import by overwriting the function's pointer in the
 * import address table. Apply finds the entry, hands out the old pointer and swaps in the
 * replacement; Restore, which the destructor also runs, writes the old one back. A non-null pSlot
 * marks a patch in force, so an object holds one patch at a time.
 */
#include "testhost/load/ImportPatch.h"

#include <cstring>

namespace {

// The import address table slot of the function imported by that name, or null.
void** FindImportSlot(HMODULE hModule, const char* name) {
    const char* pBase = reinterpret_cast<const char*>(hModule);
    const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    const IMAGE_NT_HEADERS* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0 || imports.Size == 0) return nullptr;
    const IMAGE_IMPORT_DESCRIPTOR* pLibrary =
        reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(pBase + imports.VirtualAddress);
    for (; pLibrary->Name != 0; ++pLibrary) {
        // The names are in the original thunks; the address table holds what was bound.
        DWORD namesAt =
            pLibrary->OriginalFirstThunk != 0 ? pLibrary->OriginalFirstThunk : pLibrary->FirstThunk;
        const IMAGE_THUNK_DATA* pName = reinterpret_cast<const IMAGE_THUNK_DATA*>(pBase + namesAt);
        IMAGE_THUNK_DATA* pSlot =
            reinterpret_cast<IMAGE_THUNK_DATA*>(const_cast<char*>(pBase) + pLibrary->FirstThunk);
        // The two tables run in parallel, so both pointers step together, also past an import by
        // ordinal, which has no name to compare.
        for (; pName->u1.AddressOfData != 0; ++pName, ++pSlot) {
            if (IMAGE_SNAP_BY_ORDINAL(pName->u1.Ordinal)) continue;
            const IMAGE_IMPORT_BY_NAME* pByName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(pBase + pName->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(pByName->Name), name) == 0)
                return reinterpret_cast<void**>(&pSlot->u1.Function);
        }
    }
    return nullptr;
}

bool WriteSlot(void** pSlot, void* pValue) {
    DWORD old = 0;
    // The page with the table may be read-only once the module is loaded, so it is made writable
    // for the store and then given its former protection back.
    if (!VirtualProtect(pSlot, sizeof *pSlot, PAGE_READWRITE, &old)) return false;
    *pSlot = pValue;
    DWORD unused = 0;
    VirtualProtect(pSlot, sizeof *pSlot, old, &unused);
    return true;
}

}  // namespace

ImportPatch::~ImportPatch() {
    Restore();
}

bool ImportPatch::Apply(HMODULE hModule, const char* name, void* pReplacement,
                        void** pOriginalOut) {
    Restore();
    if (hModule == nullptr) return false;
    void** pFound = FindImportSlot(hModule, name);
    if (pFound == nullptr) return false;
    void* pWas = *pFound;
    if (pOriginalOut != nullptr) *pOriginalOut = pWas;
    if (!WriteSlot(pFound, pReplacement)) return false;
    // Recorded only after the write succeeded, so that Restore does not touch an entry that was
    // left as it was.
    pSlot = pFound;
    pOriginal = pWas;
    return true;
}

void ImportPatch::Restore() {
    if (pSlot == nullptr) return;
    WriteSlot(pSlot, pOriginal);
    pSlot = nullptr;
}
