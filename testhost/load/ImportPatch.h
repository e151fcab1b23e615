#pragma once
#include <windows.h>

// One entry of a module's import address table pointed at another function for as long as
// the patch lives: the module's calls of that import, by name from any library, reach the
// replacement; calls from elsewhere are untouched.
class ImportPatch {
public:
    ImportPatch() = default;
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

    // False when the module imports no function of that name (it may not use it at all).
    // pOriginal, when given, receives what the entry pointed at before the entry changes, so
    // that a replacement called at once can go on to it.
    bool Apply(HMODULE hModule, const char* name, void* pReplacement,
               void** pOriginalOut = nullptr);
    // Puts the original back; call it only while the module is loaded.
    void Restore();
    // Lets the patch go without touching the module, one that is gone or stays patched.
    void Abandon() { pSlot = nullptr; }

private:
    void** pSlot = nullptr;
    void* pOriginal = nullptr;
};
