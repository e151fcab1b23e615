/*
 * Compares the dialog resources of the built plug-in field by field with fixed tables. The suite
 * loads the DLL once as a data file; for each row of kTemplates the test locates the RT_DIALOG
 * resource, and Parse runs a TemplateReader over its bytes to fill a Template. The reader holds a
 * single position and a failure flag that stays down once dropped, so Parse must ask for the
 * fields in the exact order and width in which the template stores them. One wrong width shifts
 * whatever is read after it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogtest/DialogIds.h"
#include "testhost/base/Owned.h"
#include "tests/support/BuiltFiles.h"

// Reads the two dialog templates back out of the built plug-in, as the system does when it
// makes the dialogs, and compares every field of the extended templates.

namespace {

// The rows of kTemplates fill these members by position, so reordering them would silently change
// what is expected. The id is a DWORD here, as in the extended item format; the older format has a
// WORD.
struct Item {
    DWORD helpId, exStyle, style;
    short x, y, cx, cy;
    DWORD id;
    WORD classOrdinal;
    std::wstring text;
    // Byte count of creation data after the item. The rows expect 0, and Parse reads the count
    // alone.
    WORD extraCount;
};

// Holds the header fields and the items as read, before any comparison; the typeface block is read
// unconditionally, so the template must carry a font.
struct Template {
    WORD dlgVer, signature;
    DWORD helpId, exStyle, style;
    WORD itemCount;
    short x, y, cx, cy;
    std::wstring menu, windowClass, title;
    WORD pointSize, weight;
    BYTE italic, charset;
    std::wstring typeface;
    std::vector<Item> items;
};

// Walks the bytes of an extended dialog template; reading past the end fails the test.
class TemplateReader {
public:
    TemplateReader(const BYTE* pData, size_t size) : pStart(pData), pos(0), end(size) {}
    bool ok() const { return good; }

    // A read that would pass the end returns zero, clears good and leaves the position alone. With
    // 5 bytes and the position at 4, a DWORD fails (4 + 4 > 5), while a BYTE after it would still
    // succeed, but good stays false. Callers can therefore read a run of fields and ask ok() once.
    template <typename T>
    T Get() {
        T value{};
        if (pos + sizeof(T) > end) {
            good = false;
            return value;
        }
        // Copying bytes asks for no alignment of pStart + pos, which a cast to T* would.
        std::memcpy(&value, pStart + pos, sizeof(T));
        pos += sizeof(T);
        return value;
    }
    std::wstring String() {
        std::wstring text;
        // The terminating zero is consumed but not added. Testing good as well ends the loop at
        // the end of the data.
        for (WCHAR c = Get<WCHAR>(); good && c != 0; c = Get<WCHAR>()) text += c;
        return text;
    }
    // A name or an ordinal: 0xFFFF followed by the ordinal, which is returned; 0 for a name.
    WORD OrdinalOrString(std::wstring& text) {
        WORD first = Get<WORD>();
        if (first == 0xFFFF) return Get<WORD>();
        if (first != 0) {
            // The word already read is the first character of the name, so it goes in front of
            // what String() finds. A first word of 0 is an empty name and leaves text untouched.
            text = static_cast<WCHAR>(first);
            text += String();
        }
        return 0;
    }
    // Rounds up to a multiple of 4 counted from the template's start: 5 becomes 8 and 8 stays 8.
    // This may step past the end, in which case the next Get fails.
    void AlignToDword() { pos = (pos + 3) & ~static_cast<size_t>(3); }
    size_t Position() const { return pos; }

private:
    const BYTE* pStart;
    size_t pos;
    size_t end;
    bool good = true;
};

// Sets ok to whether every read fitted; the caller must check it before using the result, since
// fields after a short read are zero. The EXPECT checks inside are not fatal and let parsing go
// on.
Template Parse(const BYTE* pData, size_t size, bool& ok) {
    TemplateReader reader(pData, size);
    Template t{};
    t.dlgVer = reader.Get<WORD>();
    t.signature = reader.Get<WORD>();
    t.helpId = reader.Get<DWORD>();
    t.exStyle = reader.Get<DWORD>();
    t.style = reader.Get<DWORD>();
    t.itemCount = reader.Get<WORD>();
    t.x = reader.Get<short>();
    t.y = reader.Get<short>();
    t.cx = reader.Get<short>();
    t.cy = reader.Get<short>();
    WORD menuOrdinal = reader.OrdinalOrString(t.menu);
    WORD classOrdinal = reader.OrdinalOrString(t.windowClass);
    // Template has no member for a menu or class ordinal, so one would go unnoticed if it were not
    // caught here.
    EXPECT_EQ(menuOrdinal, 0);
    EXPECT_EQ(classOrdinal, 0);
    t.title = reader.String();
    t.pointSize = reader.Get<WORD>();
    t.weight = reader.Get<WORD>();
    t.italic = reader.Get<BYTE>();
    t.charset = reader.Get<BYTE>();
    t.typeface = reader.String();
    // Without the ok() test a template cut short could still add up to 65535 zeroed items, as
    // itemCount comes from the data.
    for (WORD i = 0; i < t.itemCount && reader.ok(); ++i) {
        // Each item starts on a DWORD boundary, while the strings and the count before it may end
        // on an odd word.
        reader.AlignToDword();
        Item item{};
        item.helpId = reader.Get<DWORD>();
        item.exStyle = reader.Get<DWORD>();
        item.style = reader.Get<DWORD>();
        item.x = reader.Get<short>();
        item.y = reader.Get<short>();
        item.cx = reader.Get<short>();
        item.cy = reader.Get<short>();
        item.id = reader.Get<DWORD>();
        std::wstring className;
        item.classOrdinal = reader.OrdinalOrString(className);
        EXPECT_EQ(className, L"") << "class stored by name";
        WORD textOrdinal = reader.OrdinalOrString(item.text);
        EXPECT_EQ(textOrdinal, 0) << "text stored as an ordinal";
        item.extraCount = reader.Get<WORD>();
        t.items.push_back(item);
    }
    ok = reader.ok();
    EXPECT_LE(reader.Position(), size);
    return t;
}

// Holds only what differs between the two dialogs; the values they share, such as the 316 by 180
// size, are written out in the test body.
struct ExpectedTemplate {
    int id;
    DWORD style;
    Item ok;
    Item cancel;
};

// Given as code points, so the expected text does not depend on how the compiler decodes this
// source file.
const wchar_t kOkText[] = {0x786E, 0x5B9A, 0};      // 确定
const wchar_t kCancelText[] = {0x53D6, 0x6D88, 0};  // 取消

const ExpectedTemplate kTemplates[] = {
    {IDD_FIRST_DIALOG,
     0x80C80AC8,
     {0, 0, 0x50010001, 49, 135, 50, 14, IDOK, 0x0080, kOkText, 0},
     {0, 0, 0x50010000, 225, 139, 50, 14, IDCANCEL, 0x0080, kCancelText, 0}},
    {IDD_AUTOCLICK_DIALOG,
     0x90C819CA,
     {0, 0, 0x50010001, 197, 66, 50, 14, IDOK, 0x0080, kOkText, 0},
     {0, 0, 0x50010000, 198, 33, 50, 14, IDCANCEL, 0x0080, kCancelText, 0}},
};

class DialogTemplatesTest : public testing::TestWithParam<ExpectedTemplate> {
protected:
    static void SetUpTestSuite() {
        // As a data file the DLL is mapped for its resources without running DllMain or loading
        // its imports. A failed load shows up in the test's Valid() assertion.
        plugin.Reset(LoadLibraryExA(BuiltPluginPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    }
    static void TearDownTestSuite() { plugin.Reset(); }
    static OwnedModule plugin;
};

OwnedModule DialogTemplatesTest::plugin;

void ExpectItem(const Item& actual, const Item& expected) {
    EXPECT_EQ(actual.helpId, expected.helpId);
    EXPECT_EQ(actual.exStyle, expected.exStyle);
    EXPECT_EQ(actual.style, expected.style);
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.cx, expected.cx);
    EXPECT_EQ(actual.cy, expected.cy);
    EXPECT_EQ(actual.id, expected.id);
    EXPECT_EQ(actual.classOrdinal, expected.classOrdinal);
    EXPECT_TRUE(actual.text == expected.text);
    EXPECT_EQ(actual.extraCount, expected.extraCount);
}

TEST_P(DialogTemplatesTest, HasEveryFieldAsDesigned) {
    const ExpectedTemplate& expected = GetParam();
    ASSERT_TRUE(plugin.Valid()) << BuiltPluginPath();
    HRSRC hResource = FindResourceExA(plugin.Get(), RT_DIALOG, MAKEINTRESOURCEA(expected.id),
                                      MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
    ASSERT_NE(hResource, nullptr);
    // The pointer leads into the loaded module and holds only while plugin keeps it loaded; there
    // is nothing to free.
    const BYTE* pData =
        static_cast<const BYTE*>(LockResource(LoadResource(plugin.Get(), hResource)));
    ASSERT_NE(pData, nullptr);

    bool complete = false;
    Template t = Parse(pData, SizeofResource(plugin.Get(), hResource), complete);
    // Fatal, because zeros from a short template would otherwise produce a run of misleading
    // mismatches.
    ASSERT_TRUE(complete) << "template ends early";
    EXPECT_EQ(t.dlgVer, 1);
    EXPECT_EQ(t.signature, 0xFFFF);
    EXPECT_EQ(t.helpId, 0u);
    EXPECT_EQ(t.exStyle, 0u);
    EXPECT_EQ(t.style, expected.style);
    EXPECT_EQ(t.itemCount, 2);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.cx, 316);
    EXPECT_EQ(t.cy, 180);
    EXPECT_TRUE(t.menu.empty());
    EXPECT_TRUE(t.windowClass.empty());
    EXPECT_TRUE(t.title == L"Dialog");
    EXPECT_EQ(t.pointSize, 8);
    EXPECT_EQ(t.weight, 400);
    EXPECT_EQ(t.italic, 0);
    EXPECT_EQ(t.charset, 1);
    EXPECT_TRUE(t.typeface == L"MS Shell Dlg");
    // Fatal, because the items are indexed right below.
    ASSERT_EQ(t.items.size(), 2u);
    {
        SCOPED_TRACE("OK button");
        ExpectItem(t.items[0], expected.ok);
    }
    {
        SCOPED_TRACE("Cancel button");
        ExpectItem(t.items[1], expected.cancel);
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, DialogTemplatesTest, testing::ValuesIn(kTemplates),
                         [](const testing::TestParamInfo<ExpectedTemplate>& info) {
                             return "Dialog" + std::to_string(info.param.id);
                         });

}  // namespace
