// The loaded plug-in's export list, as a browser uses it: the three entry points by name
// (and by ordinal), undecorated, and nothing else; NP_GetEntryPoints called through the
// looked-up pointer fills a table with callbacks from inside the library.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "npfunctions.h"
#include "tests/dll/LoadedPlugin.h"

namespace {

struct Export {
    const char* name;
    WORD ordinal;
};

// Must stay in both name and ordinal order, because the export directory test matches entry i of
// the name table with row i.
const Export kExports[] = {
    {"NP_GetEntryPoints", 1},
    {"NP_Initialize", 2},
    {"NP_Shutdown", 3},
};

class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // module handle without checking it again.
        ASSERT_NE(plugin.Handle(), nullptr) << "LoadLibrary failed for " << plugin.Path();
    }

    FARPROC ByName(const char* name) { return GetProcAddress(plugin.Handle(), name); }
    FARPROC ByOrdinal(WORD ordinal) {
        // GetProcAddress takes an ordinal in the low word of the name pointer, with the high part
        // zero.
        return GetProcAddress(plugin.Handle(), MAKEINTRESOURCEA(ordinal));
    }

    LoadedPlugin plugin;
};

TEST_F(ExportsTest, EachEntryPointIsFoundByNameAndByItsOrdinal) {
    for (const Export& entry : kExports) {
        FARPROC pByName = ByName(entry.name);
        EXPECT_NE(pByName, nullptr) << entry.name;
        // Comparing the two addresses proves that name and ordinal lead to the same function, not
        // merely that both exist.
        EXPECT_EQ(ByOrdinal(entry.ordinal), pByName) << entry.name << " @" << entry.ordinal;
    }
    // The first ordinal past the table; nothing may answer to it.
    EXPECT_EQ(ByOrdinal(4), nullptr);
}

TEST_F(ExportsTest, NamesAreUndecoratedAndTheOtherEntryFunctionsAreNotExported) {
    // The first three are the 32-bit stdcall spellings: a leading underscore, then @ and the bytes
    // of arguments, 4 for one pointer and 0 for none.
    const char* absent[] = {"_NP_GetEntryPoints@4",  "_NP_Initialize@4", "_NP_Shutdown@0",
                            "NP_GetMIMEDescription", "NP_GetValue",      "DllMain"};
    for (const char* name : absent) {
        EXPECT_EQ(ByName(name), nullptr) << name;
    }
}

TEST_F(ExportsTest, ExportDirectoryHoldsExactlyTheThreeNamesFromOrdinalOne) {
    auto pDir =
        static_cast<const IMAGE_EXPORT_DIRECTORY*>(plugin.Directory(IMAGE_DIRECTORY_ENTRY_EXPORT));
    ASSERT_NE(pDir, nullptr);
    // The directory stores addresses relative to the image base, which plugin.At turns into
    // pointers.
    EXPECT_STREQ(static_cast<const char*>(plugin.At(pDir->Name)), "npTessavok.dll");
    EXPECT_EQ(pDir->Base, 1u);
    // Three functions from base 1 take up ordinals 1 to 3; with three names as well, there is no
    // room for an export by ordinal alone.
    EXPECT_EQ(pDir->NumberOfFunctions, 3u);
    // Fatal, because the loop below uses this count to index kExports.
    ASSERT_EQ(pDir->NumberOfNames, 3u);

    auto pNames = static_cast<const DWORD*>(plugin.At(pDir->AddressOfNames));
    auto pOrdinals = static_cast<const WORD*>(plugin.At(pDir->AddressOfNameOrdinals));
    for (DWORD i = 0; i < pDir->NumberOfNames; ++i) {
        // The name table is sorted, which here is also the ordinal order.
        EXPECT_STREQ(static_cast<const char*>(plugin.At(pNames[i])), kExports[i].name);
        // The ordinal table holds indexes without the base, so the first entry is 0 and 0 + 1
        // gives ordinal 1.
        EXPECT_EQ(pOrdinals[i] + pDir->Base, kExports[i].ordinal) << kExports[i].name;
    }
}

TEST_F(ExportsTest, GetEntryPointsThroughThePointerFillsTheTableFromTheLibrary) {
    auto pGetEntryPoints = plugin.Entry<NP_GetEntryPointsFunc>("NP_GetEntryPoints");
    ASSERT_NE(pGetEntryPoints, nullptr);
    // Starting from zeros makes a callback that the library leaves out show up as null below.
    NPPluginFuncs funcs = {};
    funcs.size = sizeof funcs;
    ASSERT_EQ(pGetEntryPoints(&funcs), NPERR_NO_ERROR);
    EXPECT_EQ(funcs.size, sizeof funcs);
    EXPECT_EQ(funcs.version, 27);
    const void* callbacks[] = {
        reinterpret_cast<const void*>(funcs.newp),
        reinterpret_cast<const void*>(funcs.destroy),
        reinterpret_cast<const void*>(funcs.setwindow),
        reinterpret_cast<const void*>(funcs.newstream),
        reinterpret_cast<const void*>(funcs.destroystream),
        reinterpret_cast<const void*>(funcs.asfile),
        reinterpret_cast<const void*>(funcs.writeready),
        reinterpret_cast<const void*>(funcs.write),
        reinterpret_cast<const void*>(funcs.print),
        reinterpret_cast<const void*>(funcs.event),
        reinterpret_cast<const void*>(funcs.urlnotify),
        reinterpret_cast<const void*>(funcs.getvalue),
        reinterpret_cast<const void*>(funcs.setvalue),
    };
    for (size_t i = 0; i < std::size(callbacks); ++i) {
        // The null test comes first; Contains then shows that the address lies in the plug-in's
        // own image. The index in the message is the position in the list above.
        EXPECT_TRUE(callbacks[i] && plugin.Contains(callbacks[i])) << "callback " << i;
    }
    EXPECT_EQ(funcs.javaClass, nullptr);
}

TEST_F(ExportsTest, InitializeRefusesANullTableAndShutdownSucceeds) {
    auto pInitialize = plugin.Entry<NP_InitializeFunc>("NP_Initialize");
    auto pShutdown = plugin.Entry<NP_ShutdownFunc>("NP_Shutdown");
    ASSERT_NE(pInitialize, nullptr);
    ASSERT_NE(pShutdown, nullptr);
    EXPECT_EQ(pInitialize(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    // The initialisation before it was refused, so shutdown has to succeed without a completed
    // one.
    EXPECT_EQ(pShutdown(), NPERR_NO_ERROR);
}

}  // namespace
