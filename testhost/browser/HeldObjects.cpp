// The objects the plug-in got from the browser, kept per instance until the instance goes.
#include "testhost/browser/HeldObjects.h"

#include <windows.h>

#include <cstdio>

#include "testhost/base/WidePath.h"
#include "testhost/browser/RecordingBrowser.h"

std::string ClassText(const NPClass* pClass) {
    HMODULE hModule = nullptr;
    wchar_t path[MAX_PATH];
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(pClass), &hModule) ||
        GetModuleFileNameW(hModule, path, MAX_PATH) == 0) {
        return PointerText(pClass);
    }
    std::wstring file = path;
    size_t slash = file.find_last_of(L"\\/");
    if (slash != std::wstring::npos) file.erase(0, slash + 1);
    char offset[32];
    std::snprintf(offset, sizeof offset, "+0x%llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pClass) -
                                                  reinterpret_cast<uintptr_t>(hModule)));
    return Narrow(file) + offset;
}

void RecordingBrowser::NoteObtained(NPObject* pObject, NPP npp, Obtained how,
                                    uint32_t ownReferences) {
    if (pObject == nullptr) return;
    for (const ObtainedObject& entry : obtained)
        if (entry.pObject == pObject) return;
    obtained.push_back({pObject, npp, how, ownReferences});
}

void RecordingBrowser::ForgetObtained(NPObject* pObject) {
    for (auto it = obtained.begin(); it != obtained.end(); ++it) {
        if (it->pObject != pObject) continue;
        obtained.erase(it);
        return;
    }
}

std::vector<HeldObject> RecordingBrowser::TakeHeldObjects(NPP npp) {
    std::vector<HeldObject> held;
    for (auto it = obtained.begin(); it != obtained.end();) {
        if (it->npp != npp) {
            ++it;
            continue;
        }
        NPObject* pObject = it->pObject;
        const ObtainedObject& entry = *it;
        uint32_t count = ReferenceCount(pObject);
        if (count > entry.ownReferences) {
            bool created = entry.how == Obtained::Created;
            held.push_back({created ? "an object of class " + ClassText(pObject->_class)
                                    : std::string("the window object"),
                            created ? "NPN_CreateObject" : "NPN_GetValue(NPNVWindowNPObject)",
                            count - entry.ownReferences});
        }
        it = obtained.erase(it);
    }
    return held;
}
