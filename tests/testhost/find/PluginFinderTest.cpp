// Finding the plug-in as a Windows NPAPI browser does, on files made here in a temporary
// folder: text named like a plug-in, PE headers written by hand for either machine type, a
// small DLL whose version block registers a list of types, and this build's plug-in.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "testhost/find/PeHeader.h"
#include "testhost/find/PluginFinder.h"
#include "testhost/find/VersionBlock.h"
#include "res/MimeType.h"
#include "tests/support/BuiltFiles.h"
#include "tests/testhost/TempFolder.h"

namespace {

std::string FixturePluginPath() {
    return ToWindowsPath(TESSAVOK_FIXTURE_TYPES_DLL);
}

// Works on its own copy, so the caller's string keeps its separators.
std::string Replaced(std::string text, char from, char to) {
    for (char& c : text) {
        if (c == from) c = to;
    }
    return text;
}

// Both ends of the name must match. "npx.dll.txt" has ".dll" only in the middle and "xnp.dll" has
// "np" only after the start, so neither is considered.
TEST(PluginFileNameTest, OnlyNpStartAndDllEndInAnyCase) {
    struct {
        const char* name;
        bool considered;
    } const cases[] = {
        {"npTessavok.dll", true}, {"NPX.DLL", true},     {"nPx.Dll", true},
        {"xnp.dll", false},       {"plugin.dll", false}, {"npx.dll.txt", false},
        {"npx.dl", false},        {"npx.exe", false},    {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.considered, IsPluginFileName(c.name));
    }
}

TEST(PeHeaderTest, ReadsTheFileHeaderWithoutLoading) {
    std::string hostDll = MinimalPe(HostMachine(), kDllCharacteristics);
    std::string farOffset = hostDll;
    // The offset of the PE header is a 32-bit number at 0x3C, low byte first. Bytes 00 10 there
    // make it 0x1000, or 4096.
    farOffset[0x3C] = 0;
    farOffset[0x3D] = 0x10;  // e_lfanew 0x1000, past the end
    std::string badSignature = hostDll;
    // In these files the signature follows the DOS header directly, so this turns "PE" into "PX"
    // and leaves the rest sound.
    badSignature[sizeof(IMAGE_DOS_HEADER) + 1] = 'X';
    // Files that are no PE must also give isDll false and machine 0, so nothing half read gets
    // out. FileHeaderCut takes 4 bytes off the end, which leaves the signature whole but the file
    // header incomplete.
    struct {
        const char* name;
        std::string bytes;
        bool isPe;
        bool isDll;
        WORD machine;
    } const cases[] = {
        {"HostDll", hostDll, true, true, HostMachine()},
        {"OtherMachineDll", MinimalPe(OtherMachine(), kDllCharacteristics), true, true,
         OtherMachine()},
        {"Program", MinimalPe(HostMachine(), IMAGE_FILE_EXECUTABLE_IMAGE), true, false,
         HostMachine()},
        {"Text", kNotALibrary, false, false, 0},
        {"Empty", "", false, false, 0},
        {"DosHeaderOnly", hostDll.substr(0, sizeof(IMAGE_DOS_HEADER)), false, false, 0},
        {"FileHeaderCut", hostDll.substr(0, hostDll.size() - 4), false, false, 0},
        {"OffsetPastTheEnd", farOffset, false, false, 0},
        {"NoPeSignature", badSignature, false, false, 0},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PeInfo info = ReadPeInfo(folder.Write(std::string(c.name) + ".bin", c.bytes));
        EXPECT_EQ(c.isPe, info.isPe);
        EXPECT_EQ(c.isDll, info.isDll);
        EXPECT_EQ(c.machine, info.machine);
    }
    // A file that cannot be opened gives the same answer as one that is no PE.
    EXPECT_FALSE(ReadPeInfo(folder.PathOf("missing.dll")).isPe);

    ASSERT_FALSE(BuiltPluginPath().empty());
    PeInfo plugin = ReadPeInfo(BuiltPluginPath());
    EXPECT_TRUE(plugin.isPe);
    EXPECT_TRUE(plugin.isDll);
    // The plug-in has to be built for the same machine as this test program.
    EXPECT_EQ(HostMachine(), plugin.machine);
}

TEST(PeHeaderTest, NamesMachines) {
    EXPECT_EQ("x86", MachineName(IMAGE_FILE_MACHINE_I386));
    EXPECT_EQ("x64", MachineName(IMAGE_FILE_MACHINE_AMD64));
    // A machine without a short name is given as its number in hex.
    EXPECT_EQ("0xAA64", MachineName(0xAA64));
    EXPECT_EQ(sizeof(void*) == 8 ? "x64" : "x86", MachineName(HostMachine()));
}

// Each bar separates two parts, so n bars give n + 1 parts, and "|" gives two empty ones. Only the
// empty text gives no part at all. The empty part in "a||b" must be kept: without it "b" would
// move to second place, and lists paired by position would no longer line up.
TEST(BarListTest, SplitsAtEveryBar) {
    using Parts = std::vector<std::string>;
    struct {
        const char* text;
        Parts parts;
    } const cases[] = {
        {"", {}},          {"a", {"a"}},    {"a|b|c", {"a", "b", "c"}}, {"a||b", {"a", "", "b"}},
        {"a|", {"a", ""}}, {"|", {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.parts, SplitBarList(c.text));
    }
}

// One file given by its path, which cannot be used; the reason names the path.
struct SingleFileCase {
    // Also becomes the end of the test's name.
    const char* name;
    const char* fileName;
    std::string bytes;
    // When false, the file is not created and only its path is passed on.
    bool write;
    // A function and not a fixed text, because the temporary folder's path is known only once the
    // test runs.
    std::string (*expectedError)(const std::string& path);
};

// A file given by itself is named by its full path, and the message ends with which testhost to
// use. The note for the same problem in a folder search has the bare file name and no such advice.
std::string OtherMachineError(const std::string& path) {
    std::string other = MachineName(OtherMachine());
    return "skipping " + path + ": an " + other + " DLL, and this testhost is " +
           MachineName(HostMachine()) + "; use the " + other + " testhost";
}

// The cases get further into the finder's checks one after the other: the file exists, its name
// fits, it has a PE header, it is a DLL, its machine matches, and it registers a type.
// "plugin.dll" also holds plain text, yet the reason given is its name, so the name is judged
// before the contents. A DLL that passes all but the last check gets the general "types found:
// none" error and not one about its path.
const SingleFileCase kSingleFileCases[] = {
    {"Missing", "npMissing.dll", "", false,
     [](const std::string& path) { return path + ": no such file or folder"; }},
    {"NotAPluginName", "plugin.dll", kNotALibrary, true,
     [](const std::string& path) {
         return path + ": not a plug-in file name (a browser considers only np*.dll)";
     }},
    {"Text", "npText.dll", kNotALibrary, true,
     [](const std::string& path) { return path + ": not a DLL (no PE header)"; }},
    {"Program", "npProgram.dll", MinimalPe(HostMachine(), IMAGE_FILE_EXECUTABLE_IMAGE), true,
     [](const std::string& path) { return path + ": not a DLL (a PE file of another kind)"; }},
    {"OtherMachine", "npOtherMachine.dll", MinimalPe(OtherMachine(), kDllCharacteristics), true,
     OtherMachineError},
    {"NoVersionBlock", "npBare.dll", MinimalPe(HostMachine(), kDllCharacteristics), true,
     [](const std::string&) {
         return std::string("no plug-in registers application/duvodad-tessavok; types found: none");
     }},
};

class SingleFileTest : public testing::TestWithParam<SingleFileCase> {};

TEST_P(SingleFileTest, FindsNothingAndSaysWhy) {
    const SingleFileCase& c = GetParam();
    TempFolder folder;
    // Both branches give the full path, which the expected error is then built from.
    std::string path = c.write ? folder.Write(c.fileName, c.bytes) : folder.PathOf(c.fileName);
    FinderResult result = FindPlugin(path, kTessavokMimeType);
    EXPECT_FALSE(result.found);
    EXPECT_EQ(c.expectedError(path), result.error);
}

INSTANTIATE_TEST_SUITE_P(Finder, SingleFileTest, testing::ValuesIn(kSingleFileCases),
                         [](const testing::TestParamInfo<SingleFileCase>& info) {
                             // GoogleTest allows only letters, digits and underscores here, and no
                             // two cases may share a name.
                             return std::string(info.param.name);
                         });

TEST(PluginFinderTest, FindsTheBuiltPluginGivenAsAFile) {
    TempFolder folder;
    // Copied under a fixed name so that the path and file name checked below do not depend on
    // where the build puts the plug-in.
    std::string path = folder.Copy(BuiltPluginPath(), "npTessavok.dll");
    FinderResult result = FindPlugin(path, kTessavokMimeType);
    ASSERT_TRUE(result.found) << result.error;
    EXPECT_EQ(path, result.plugin.path);
    EXPECT_EQ("npTessavok.dll", result.plugin.fileName);
    EXPECT_EQ(kTessavokMimeType, result.plugin.entry.type);
    EXPECT_EQ("*", result.plugin.entry.extents);
    // A search that succeeds without passing over a file leaves no notes.
    EXPECT_TRUE(result.notes.empty());
}

// Each entry fails for a different reason. The fixture does register the type asked for, but its
// name lacks "np"; npNotes.txt has the wrong ending; and npFolder.dll has a fitting name but is a
// folder. If the fixture were considered despite its name, the search would succeed.
TEST(PluginFinderTest, FolderWithoutPluginFiles) {
    TempFolder folder;
    folder.Copy(FixturePluginPath(), "fixture.dll");
    folder.Write("npNotes.txt", kNotALibrary);
    folder.MakeFolder("npFolder.dll");
    FinderResult result = FindPlugin(folder.Path(), "application/x-fixture-first");
    EXPECT_FALSE(result.found);
    EXPECT_EQ(folder.Path() + ": no np*.dll in this folder", result.error);
}

// A folder as a browser's plug-in folder might be: files it must pass over, named so that
// they come first, then two that register types.
class PluginFolderTest : public testing::Test {
protected:
    // The letters after "np" set the order of the search. The unusable files A to C come before D
    // and E, so a search has to get past them to succeed. npCFolder.dll and other.dll must be left
    // out without a note, as the expected list has none for them.
    void SetUp() override {
        folder.Write("npA.dll", kNotALibrary);
        folder.Write("npB.dll", MinimalPe(OtherMachine(), kDllCharacteristics));
        folder.Write("npC.dll", MinimalPe(HostMachine(), kDllCharacteristics));
        folder.MakeFolder("npCFolder.dll");
        folder.Copy(FixturePluginPath(), "npD.dll");
        folder.Copy(BuiltPluginPath(), "npE.dll");
        folder.Copy(FixturePluginPath(), "other.dll");
    }

    // The notes expected from a search of this folder, in the order of the file names. They must
    // match exactly, so one note more or less fails the test.
    const std::vector<std::string> passedOver = {
        "skipping npA.dll: not a DLL (no PE header)",
        "skipping npB.dll: an " + MachineName(OtherMachine()) + " DLL, and this testhost is " +
            MachineName(HostMachine()),
        "skipping npC.dll: its version block registers no MIME type",
    };
    TempFolder folder;
};

TEST_F(PluginFolderTest, PicksTheFirstFileThatRegistersTheType) {
    struct {
        // May differ from the registered type in upper and lower case. The result must carry the
        // spelling from the version block, as the "APPLICATION/X-Fixture-Second" row shows.
        const char* asked;
        const char* fileName;
        const char* type;  // as registered
        const char* extents;
        const char* openName;
    } const cases[] = {
        {"application/x-fixture-first", "npD.dll", "application/x-fixture-first", "fx1",
         "First (*.fx1)"},
        {"application/x-fixture-second", "npD.dll", "application/x-fixture-second", "fx2",
         "Second (*.fx2)"},
        // The lists of extensions and texts are one shorter than the list of types.
        {"application/x-fixture-third", "npD.dll", "application/x-fixture-third", "", ""},
        {"APPLICATION/X-Fixture-Second", "npD.dll", "application/x-fixture-second", "fx2",
         "Second (*.fx2)"},
        {kTessavokMimeType, "npE.dll", kTessavokMimeType, "*", "npTessavok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        FinderResult result = FindPlugin(folder.Path(), c.asked);
        ASSERT_TRUE(result.found) << result.error;
        EXPECT_EQ(c.fileName, result.plugin.fileName);
        EXPECT_EQ(folder.PathOf(c.fileName), result.plugin.path);
        EXPECT_EQ(c.type, result.plugin.entry.type);
        EXPECT_EQ(c.extents, result.plugin.entry.extents);
        EXPECT_EQ(c.openName, result.plugin.entry.openName);
        // The notes are the same whether the match is in npD.dll or in npE.dll. For the last row
        // the search goes past npD.dll, and a sound plug-in that merely lacks the type gets no
        // note.
        EXPECT_EQ(passedOver, result.notes);
    }
}

// The types are listed by file name and, within a file, in the order it registers them, each
// followed by its file. The skipped files stay in the notes and are not part of the error.
TEST_F(PluginFolderTest, TypeNobodyRegistersListsTheTypesFound) {
    FinderResult result = FindPlugin(folder.Path(), "application/x-nothing");
    EXPECT_FALSE(result.found);
    EXPECT_EQ(
        "no plug-in registers application/x-nothing; types found: "
        "application/x-fixture-first (npD.dll), application/x-fixture-second (npD.dll), "
        "application/x-fixture-third (npD.dll), application/duvodad-tessavok (npE.dll)",
        result.error);
    EXPECT_EQ(passedOver, result.notes);
}

TEST(PluginFinderTest, FileNamesCompareWithoutCase) {
    TempFolder folder;
    // By bytes "NPc.dll" sorts first; without regard to case "npb.dll" does.
    folder.Copy(FixturePluginPath(), "NPc.dll");
    // Copied second, so taking the files in the order they were made would pick the wrong one too.
    // Both are the same DLL and register the type, which leaves the file name as the only thing
    // that tells which was chosen.
    folder.Copy(FixturePluginPath(), "npb.dll");
    FinderResult result = FindPlugin(folder.Path(), "application/x-fixture-first");
    ASSERT_TRUE(result.found) << result.error;
    EXPECT_EQ("npb.dll", result.plugin.fileName);
}

TEST(PluginFinderTest, JoinsWithTheFolderPathsOwnSeparator) {
    TempFolder folder;
    folder.Copy(FixturePluginPath(), "npD.dll");
    // A separator already at the end must not be doubled, and a folder written with forward
    // slashes must get "/" before the file name, not a mixture of both kinds.
    struct {
        const char* name;
        std::string folder;
        std::string path;
    } const cases[] = {
        {"Backslashes", folder.Path(), folder.Path() + "\\npD.dll"},
        {"TrailingBackslash", folder.Path() + "\\", folder.Path() + "\\npD.dll"},
        {"ForwardSlashes", Replaced(folder.Path(), '\\', '/'),
         Replaced(folder.Path(), '\\', '/') + "/npD.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FinderResult result = FindPlugin(c.folder, "application/x-fixture-first");
        ASSERT_TRUE(result.found) << result.error;
        EXPECT_EQ(c.path, result.plugin.path);
    }
}

// A plug-in that cannot be found ends a run, and a benchmark, with status 2 before anything
// is loaded or shown.
}  // namespace
