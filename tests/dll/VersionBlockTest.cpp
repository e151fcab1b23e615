// The version block as a Windows NPAPI browser reads it when it scans its plug-ins folder:
// GetFileVersionInfo, then VerQueryValue for the MIME type, the extension list and the
// open-dialog text under "\StringFileInfo\040904E4\". Also the raw tree the resource compiler
// stored, for what a lookup cannot show (exact key names and order).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dll/LoadedPlugin.h"
#include "tests/dll/VersionNode.h"
#include "tests/support/BuiltFiles.h"

namespace {

const WORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// One row serves two checks: the lookup tests use key and value in any order, while the
// stored-tree test compares row i with child i, so moving a row breaks only the latter.
struct StringEntry {
    const char* key;
    const char* value;
};

// In the order they are stored.
const StringEntry kStrings[] = {
    {"CompanyName", " "},
    {"FileDescription", "npTessavok"},
    {"FileExtents", "*"},
    {"FileOpenName", "npTessavok"},
    {"FileVersion", "1, 0, 0, 0"},
    {"InternalName", "Tessavok"},
    {"MIMEType", "application/duvodad-tessavok"},
    {"OriginalFilename", "npTessavok"},
    {"ProductName", "npTessavok"},
    {"ProductVersion", "1, 0, 0, 0"},
};

// Each char becomes one wchar_t without any code page conversion, which is right for ASCII text
// such as kStrings.
std::wstring Widen(const char* text) {
    return std::wstring(text, text + strlen(text));
}

// Reads the version block from the file on disk, without loading the DLL. The pointers Query
// returns point into block, so they hold only while block is neither resized nor destroyed.
class VersionBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string path = BuiltPluginPath();
        ASSERT_FALSE(path.empty()) << "test program built without the DLL";
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
        ASSERT_GT(size, 0u) << "no version block in " << path;
        block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
    }

    // The value at subBlock, or null when the lookup fails.
    const void* Query(const std::string& subBlock, UINT* pLength = nullptr) {
        void* pValue = nullptr;
        UINT length = 0;
        // The A function takes a narrow path and gives string values as narrow text, which is why
        // QueryString can read them as char.
        if (!VerQueryValueA(block.data(), subBlock.c_str(), &pValue, &length)) return nullptr;
        if (pLength) *pLength = length;
        return pValue;
    }

    // What a browser gets for a key of the string table; "<missing>" when the lookup fails.
    std::string QueryString(const std::string& tableName, const char* key) {
        // For the MIME type the path becomes \StringFileInfo\040904E4\MIMEType.
        const void* pValue = Query("\\StringFileInfo\\" + tableName + "\\" + key);
        return pValue ? std::string(static_cast<const char*>(pValue)) : "<missing>";
    }

    std::vector<char> block;
};

// The table is stored as 040904e4, so these lookups succeed because VerQueryValue ignores case in
// the path.
TEST_F(VersionBlockTest, BrowserLookupUnderUpperCaseHexFindsTheRegistration) {
    EXPECT_EQ(QueryString("040904E4", "MIMEType"), "application/duvodad-tessavok");
    EXPECT_EQ(QueryString("040904E4", "FileExtents"), "*");
    EXPECT_EQ(QueryString("040904E4", "FileOpenName"), "npTessavok");
}

TEST_F(VersionBlockTest, EveryStringHasItsExactValueUnderBothSpellingsOfTheTableName) {
    for (const char* tableName : {"040904E4", "040904e4"}) {
        for (const StringEntry& entry : kStrings) {
            EXPECT_EQ(QueryString(tableName, entry.key), entry.value)
                << tableName << "\\" << entry.key;
        }
    }
}

TEST_F(VersionBlockTest, RegistersExactlyOneMimeTypeWithOneExtensionList) {
    // A Windows browser splits MIMEType, FileExtents and FileOpenName at '|' into parallel
    // lists; one entry in each means one registered type.
    for (const char* key : {"MIMEType", "FileExtents", "FileOpenName"}) {
        EXPECT_EQ(QueryString("040904E4", key).find('|'), std::string::npos) << key;
    }
}

TEST_F(VersionBlockTest, FixedPartHoldsVersionOneAndDescribesADebugDll) {
    UINT length = 0;
    auto pFixed = static_cast<const VS_FIXEDFILEINFO*>(Query("\\", &length));
    ASSERT_NE(pFixed, nullptr);
    // The length is checked before any member is read, since a shorter value would put the later
    // members outside it.
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(pFixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(pFixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(pFixed->dwFileVersionLS, 0u);
    EXPECT_EQ(pFixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(pFixed->dwProductVersionLS, 0u);
    EXPECT_EQ(pFixed->dwFileFlagsMask, 0x3Fu);
    // Of the flags that the mask 0x3F declares valid, only VS_FF_DEBUG (0x1) is set. The file type
    // 2 further down is VFT_DLL.
    EXPECT_EQ(pFixed->dwFileFlags, 0x1u);
    EXPECT_EQ(pFixed->dwFileOS, 0x40004u);
    EXPECT_EQ(pFixed->dwFileType, 2u);
    EXPECT_EQ(pFixed->dwFileSubtype, 0u);
    EXPECT_EQ(pFixed->dwFileDateMS, 0u);
    EXPECT_EQ(pFixed->dwFileDateLS, 0u);
}

TEST_F(VersionBlockTest, TranslationIsUsEnglishInTheWesternCodePage) {
    UINT length = 0;
    auto pTranslation = static_cast<const WORD*>(Query("\\VarFileInfo\\Translation", &length));
    ASSERT_NE(pTranslation, nullptr);
    // A pair is two WORDs, so 4 bytes mean one pair; a second would make it 8.
    ASSERT_EQ(length, 4u) << "exactly one language and code page pair";
    // The pair must agree with the name of the string table: 0x0409 is the language and 1252 is
    // 0x04E4, which together spell 040904E4. A browser that builds the table name from the
    // translation would otherwise find no strings.
    EXPECT_EQ(pTranslation[0], 0x0409);
    EXPECT_EQ(pTranslation[1], 1252);
}

// Takes the raw resource from the loaded module instead of the fixture's block, because only the
// stored bytes show the spelling and the order of the keys.
TEST(VersionResourceTest, StoredTreeHasOneLowerCaseTableWithTheTenKeysInOrder) {
    LoadedPlugin plugin;
    ASSERT_NE(plugin.Handle(), nullptr) << plugin.Path();
    VersionNode root;
    ASSERT_TRUE(ParseVersionNode(plugin.Resource(RT_VERSION, 1, kUsEnglish), root))
        << "no well-formed version resource with id 1 in US English";

    EXPECT_EQ(root.key, L"VS_VERSION_INFO");
    EXPECT_EQ(root.ChildKeys(), (std::vector<std::wstring>{L"StringFileInfo", L"VarFileInfo"}));

    const VersionNode* pStrings = root.Child(L"StringFileInfo");
    ASSERT_NE(pStrings, nullptr);
    // Compares case-sensitively, unlike VerQueryValue. It is an assertion because the next line
    // takes children[0], which must exist.
    ASSERT_EQ(pStrings->ChildKeys(), std::vector<std::wstring>{L"040904e4"});
    const VersionNode& table = pStrings->children[0];
    // The loop indexes kStrings by the child's position, so a differing count has to end the test
    // here.
    ASSERT_EQ(table.children.size(), std::size(kStrings));
    for (size_t i = 0; i < table.children.size(); ++i) {
        EXPECT_EQ(table.children[i].key, Widen(kStrings[i].key)) << "position " << i;
        EXPECT_TRUE(table.children[i].isText) << kStrings[i].key;
        EXPECT_EQ(table.children[i].text, Widen(kStrings[i].value)) << kStrings[i].key;
    }

    const VersionNode* pVar = root.Child(L"VarFileInfo");
    ASSERT_NE(pVar, nullptr);
    ASSERT_EQ(pVar->ChildKeys(), std::vector<std::wstring>{L"Translation"});
    // WORDs are stored low byte first: 09 04 is 0x0409 and E4 04 is 0x04E4, the same pair the
    // Translation lookup gives.
    EXPECT_EQ(pVar->children[0].binary, std::string("\x09\x04\xE4\x04", 4));
}

}  // namespace
