// The readers of a plug-in's file on files made byte by byte (tests/support/PeBuilder.h):
// what a sound file gives, and the damage each broken bound is named by. They make no Win32
// call, so this program also runs natively under the sanitizers (fuzz/).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "testhost/base/Utf8.h"
#include "testhost/find/DialogTemplates.h"
#include "testhost/find/PeFormat.h"
#include "testhost/find/PeHeader.h"
#include "testhost/find/VersionBlock.h"
#include "tests/support/PeBuilder.h"

namespace {

// Builds small PE files in memory and runs the header, version block and dialog template readers
// over them. SoundFile gives the intact starting point; the damage cases then overwrite a few of
// its bytes, and other tests cut it short. Places to damage come either from the fixed header
// offsets or from searching for a known UTF-16 text with OffsetOfText. These two types stand in
// the same order as the extents "a|b" in SoundFile, since the reader pairs the lists by position.
const std::u16string kTypes = u"application/x-a|application/x-b";

// The optional header's format and the machine are switched together: PE32+ with AMD64, or PE32
// with I386. Either way the file holds one version resource and one dialog, number 102, with
// controls 1 and 2.
std::string SoundFile(bool wide) {
    PeLayout layout;
    layout.wide = wide;
    layout.machine = wide ? pe::kMachineAmd64 : pe::kMachineI386;
    return BuildPe(layout,
                   {{pe::kVersionResource, 1, 0x0409,
                     VersionBlock({{u"MIMEType", kTypes}, {u"FileExtents", u"a|b"}})},
                    {pe::kDialogResource, 102, 0x0804, DialogTemplateEx(u"\u5bf9\u8bdd", {1, 2})}});
}

// The offset of the first occurrence of these UTF-16 characters in the file.
size_t OffsetOfText(const std::string& file, const std::u16string& text) {
    // Resources store UTF-16 with the low byte first, so "V" is searched for as 56 00. The callers
    // subtract from or index with the result, so the text must be one that the file contains.
    std::string bytes;
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return file.find(bytes);
}

// Writes the low byte first whatever machine runs the test, so 0xFFF0 becomes F0 FF. Both bytes
// must already exist; the file never grows.
void Put16(std::string& file, size_t at, uint16_t value) {
    file[at] = static_cast<char>(value & 0xFF);
    file[at + 1] = static_cast<char>(value >> 8);
}

TEST(PeReadersTest, ASoundFileGivesItsTypesTemplatesAndMachine) {
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "PE32+" : "PE32");
        std::string file = SoundFile(wide);
        PeInfo info = PeInfoOf(file);
        EXPECT_TRUE(info.isPe);
        EXPECT_TRUE(info.isDll);
        EXPECT_EQ(wide ? "x64" : "x86", MachineName(info.machine));
        RegisteredTypes types = RegisteredTypesOf(file);
        EXPECT_EQ("", types.damage);
        ASSERT_EQ(2u, types.entries.size());
        EXPECT_EQ("application/x-b", types.entries[1].type);
        EXPECT_EQ("b", types.entries[1].extents);
        // The file has no dialog 103, so asking for it must add nothing to the list.
        std::vector<DialogTemplate> templates = DialogTemplatesOf(file, {102, 103});
        ASSERT_EQ(1u, templates.size());
        EXPECT_EQ(102, templates[0].id);
        // The title's two characters, U+5BF9 and U+8BDD, take three bytes each in UTF-8.
        EXPECT_EQ("\xE5\xAF\xB9\xE8\xAF\x9D", templates[0].title);
        ASSERT_EQ(2u, templates[0].controls.size());
        EXPECT_EQ("Button", templates[0].controls[1].className);
        EXPECT_EQ(2, templates[0].controls[1].id);
    }
}

// The damage edits the file in place, and the cases below only overwrite bytes, so the file's
// length stays the same.
struct DamageCase {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* reason;  // the damage line contains this
};

// A version block starts with three 16-bit fields, length, value length and type, and then its
// key. The length therefore lies 6 bytes before the key's text. Setting it to 10 for "MIMEType"
// leaves 10 - 6 = 4 bytes, room for "MI" and no terminator. In the header cases, + 4 steps over
// the PE signature, and kPeOffsetAt + 2 is the upper half of a 32-bit offset, which 0x7FFF there
// moves far past the end.
const DamageCase kDamageCases[] = {
    {"PeOffsetPastTheEnd", [](std::string& f) { Put16(f, pe::kPeOffsetAt + 2, 0x7FFF); },
     "its PE headers are damaged: the PE signature"},
    {"SectionCountPastTheEnd",
     [](std::string& f) { Put16(f, pebuilder::kPeOffset + 4 + pe::kSectionCountAt, 0xFFFF); },
     "its PE headers are damaged: the section table"},
    {"UnknownOptionalMagic", [](std::string& f) { Put16(f, pebuilder::kOptionalHeader, 0x999); },
     "the unknown magic 0x999"},
    {"VersionBlockClaimsMore",
     [](std::string& f) { Put16(f, OffsetOfText(f, u"VS_VERSION_INFO") - 6, 0xFFF0); },
     "its VS_VERSIONINFO block claims 65520 bytes"},
    {"VersionBlockShorterThanItsHeader",
     [](std::string& f) { Put16(f, OffsetOfText(f, u"VS_VERSION_INFO") - 6, 4); },
     "fewer than its own header"},
    {"KeyWithoutEnd",
     [](std::string& f) {
         // The string's block ends inside its key.
         Put16(f, OffsetOfText(f, u"MIMEType") - 6, 10);
     },
     "a string has no end inside its block"},
    {"NotVersionInfo", [](std::string& f) { f[OffsetOfText(f, u"VS_VERSION_INFO")] = 'X'; },
     "its first block is \"XS_VERSION_INFO\""},
};

class PeDamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(PeDamageTest, TheDamageIsNamedAndNothingIsRegistered) {
    std::string file = SoundFile(false);
    GetParam().damage(file);
    RegisteredTypes types = RegisteredTypesOf(file);
    EXPECT_NE(std::string::npos, types.damage.find(GetParam().reason)) << types.damage;
    EXPECT_TRUE(types.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(Bytes, PeDamageTest, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                             // GoogleTest builds the test's name from this, so each case name must
                             // be unique and contain only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(PeReadersTest, HeadersThatLeadNowhereAreNoPe) {
    std::string file = SoundFile(false);
    // The cut at 40 is inside the 64-byte DOS header, and the cut at + 10 leaves the signature and
    // 6 bytes of the 20-byte file header. The bytes FC FF FF FF read as 0xFFFFFFFC, or -4 if taken
    // as signed, and must not lead to a place before the start.
    const struct {
        const char* name;
        std::string bytes;
    } kCases[] = {
        {"Empty", ""},
        {"CutInTheDosHeader", file.substr(0, 40)},
        {"NoMz", "ZM" + file.substr(2)},
        {"CutInTheFileHeader", file.substr(0, pebuilder::kPeOffset + 10)},
        {"NegativePeOffset", file.substr(0, pe::kPeOffsetAt) + std::string("\xFC\xFF\xFF\xFF", 4) +
                                 file.substr(pe::kPeOffsetAt + 4)},
    };
    for (const auto& c : kCases) EXPECT_FALSE(PeInfoOf(c.bytes).isPe) << c.name;
}

TEST(PeReadersTest, ATemplateCutAnywhereIsNone) {
    std::string bytes = DialogTemplateEx(u"Dialog", {1, 2});
    DialogTemplate dialog;
    // Proves the uncut bytes are a template, so that each refusal below is due to the cut alone.
    // The loop then tries every shorter length, from nothing to one byte missing.
    ASSERT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size(), dialog));
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(ParseDialogTemplate(bytes.data(), cut, dialog)) << cut;
}

TEST(PeReadersTest, Utf16BecomesUtf8WithLoneSurrogatesReplaced) {
    // U+1F600 is the pair D83D DE00, and half of it alone becomes U+FFFD, which is EF BF BD. In
    // LoneHigh the "a" that follows must survive and not be swallowed as the missing half. Its
    // expected text is split in two literals because "\xBDa" would read the "a" as another hex
    // digit.
    const struct {
        const char* name;
        std::u16string text;
        std::string utf8;
    } kCases[] = {
        {"Ascii", u"abc", "abc"},
        {"Pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"LoneHigh", std::u16string(1, char16_t(0xD83D)) + u"a",
         "\xEF\xBF\xBD"
         "a"},
        {"LoneLow", std::u16string(1, char16_t(0xDE00)), "\xEF\xBF\xBD"},
        {"HighAtTheEnd", u"a" + std::u16string(1, char16_t(0xD800)), "a\xEF\xBF\xBD"},
    };
    for (const auto& c : kCases) EXPECT_EQ(c.utf8, Utf8FromUtf16(c.text)) << c.name;
}

}  // namespace
