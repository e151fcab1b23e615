// A run and a benchmark that find no plug-in to load end with exit status 2, before they
// open a window.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "res/MimeType.h"
#include "testhost/app/HostRun.h"
#include "testhost/bench/Bench.h"
#include "tests/support/BuiltFiles.h"
#include "tests/testhost/TempFolder.h"

namespace {

// The rows fail at different depths: no file, a file that is no PE image, a PE header for the
// other architecture, and the built plug-in asked for a type it does not register. Both entry
// points must turn each of them down alike.
TEST(HostRunTest, RunAndBenchExitWith2WhenNothingIsFound) {
    // Declared before the table, whose initializers write files into it, and kept until the last
    // row has run.
    TempFolder folder;
    struct {
        const char* name;
        std::string path;
        const char* type;
    } const cases[] = {
        {"NoSuchFile", folder.PathOf("npMissing.dll"), kTessavokMimeType},
        {"Text", folder.Write("npText.dll", kNotALibrary), kTessavokMimeType},
        {"OtherMachine",
         folder.Write("npOther.dll", MinimalPe(OtherMachine(), kDllCharacteristics)),
         kTessavokMimeType},
        {"TypeNobodyRegisters", folder.Copy(BuiltPluginPath(), "npTessavok.dll"),
         "application/x-nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostOptions options;
        options.pluginPath = c.path;
        options.mimeType = c.type;
        EXPECT_EQ(2, RunHost(options));
        options.bench = true;
        EXPECT_EQ(2, RunBench(options));
    }
}

}  // namespace
