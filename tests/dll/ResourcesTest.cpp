// Every resource of the loaded DLL, by type, id and language: the version block and the
// manifest in US English and the two dialog templates in Chinese (Simplified), and nothing
// else. The contents are the business of the version block, manifest and template tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "dialogtest/DialogIds.h"
#include "tests/dll/LoadedPlugin.h"

namespace {

// Type, id, language; a type or id given by name would show as 0.
using ResourceKey = std::tuple<ULONG_PTR, ULONG_PTR, WORD>;

ULONG_PTR IdOf(LPCSTR name) {
    return IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : 0;
}

struct Collected {
    std::set<ResourceKey> keys;
};

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR type, LPCSTR name, WORD language, LONG_PTR param) {
    reinterpret_cast<Collected*>(param)->keys.insert({IdOf(type), IdOf(name), language});
    return TRUE;
}

BOOL CALLBACK CollectName(HMODULE hModule, LPCSTR type, LPSTR name, LONG_PTR param) {
    EnumResourceLanguagesA(hModule, type, name, CollectLanguage, param);
    return TRUE;
}

BOOL CALLBACK CollectType(HMODULE hModule, LPSTR type, LONG_PTR param) {
    EnumResourceNamesA(hModule, type, CollectName, param);
    return TRUE;
}

TEST(ResourcesTest, VersionManifestAndTheTwoDialogTemplatesAndNothingElse) {
    LoadedPlugin plugin;
    ASSERT_NE(plugin.Handle(), nullptr) << plugin.Path();
    Collected collected;
    EnumResourceTypesA(plugin.Handle(), CollectType, reinterpret_cast<LONG_PTR>(&collected));

    const WORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const WORD kChineseSimplified = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    const std::set<ResourceKey> expected = {
        {IdOf(RT_VERSION), 1, kUsEnglish},
        {IdOf(RT_MANIFEST), 2, kUsEnglish},
        {IdOf(RT_DIALOG), IDD_FIRST_DIALOG, kChineseSimplified},
        {IdOf(RT_DIALOG), IDD_AUTOCLICK_DIALOG, kChineseSimplified},
    };
    EXPECT_EQ(collected.keys, expected);
}

}  // namespace
