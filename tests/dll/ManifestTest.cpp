// The library's own manifest, which the loader reads when it maps the library: one resource
// of type 24, id 2, in US English, a UTF-8 text with a byte-order mark that asks for the
// caller's privileges and names no other assembly.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dll/LoadedPlugin.h"

namespace {

const WORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// For a resource with a numeric id the name pointer is the id itself, so it is kept as a number
// and never read as text. Returning TRUE keeps the enumeration going; FALSE would stop at the
// first hit and hide a second manifest.
BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
    auto pNames = reinterpret_cast<std::vector<ULONG_PTR>*>(param);
    pNames->push_back(reinterpret_cast<ULONG_PTR>(name));
    return TRUE;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param) {
    reinterpret_cast<std::vector<WORD>*>(param)->push_back(language);
    return TRUE;
}

// A fatal assertion in SetUp keeps the test body from running, so each test can rely on a loaded
// module and a non-empty manifest.
class ManifestTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(plugin.Handle(), nullptr) << plugin.Path();
        manifest = plugin.Resource(RT_MANIFEST, 2, kUsEnglish);
        ASSERT_FALSE(manifest.empty()) << "no manifest with id 2 in US English";
    }

    LoadedPlugin plugin;
    std::string manifest;
};

TEST_F(ManifestTest, IsTheOnlyManifestAndOnlyInUsEnglish) {
    std::vector<ULONG_PTR> names;
    EnumResourceNamesA(plugin.Handle(), RT_MANIFEST, CollectName,
                       reinterpret_cast<LONG_PTR>(&names));
    // The braces make a list of one element with value 2, so a second manifest or another id fails
    // the comparison.
    EXPECT_EQ(names, std::vector<ULONG_PTR>{2});

    std::vector<WORD> languages;
    EnumResourceLanguagesA(plugin.Handle(), RT_MANIFEST, MAKEINTRESOURCEA(2), CollectLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    EXPECT_EQ(languages, std::vector<WORD>{kUsEnglish});
}

TEST_F(ManifestTest, IsUtf8WithByteOrderMark) {
    // The mark is three bytes at the very start of the resource, before the XML text.
    EXPECT_EQ(manifest.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(manifest.find("encoding=\"UTF-8\""), std::string::npos);
}

TEST_F(ManifestTest, AsksForTheCallersPrivilegesAndNamesNoDependency) {
    const char* expected[] = {
        "manifestVersion=\"1.0\"", "<trustInfo",         "<requestedExecutionLevel",
        "level=\"asInvoker\"",     "uiAccess=\"false\"",
    };
    for (const char* text : expected) {
        EXPECT_NE(manifest.find(text), std::string::npos) << text;
    }
    // These are plain substring searches over the whole text, so the words may not occur even in
    // an XML comment.
    EXPECT_EQ(manifest.find("dependency"), std::string::npos);
    EXPECT_EQ(manifest.find("assemblyIdentity"), std::string::npos);
}

}  // namespace
