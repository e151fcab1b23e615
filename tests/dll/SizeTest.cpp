// The shipped DLL carries the plug-in and what it needs of the C runtime, nothing more; the
// limit for this build's architecture comes from the build (TESSAVOK_DLL_SIZE_LIMIT).
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/BuiltFiles.h"

namespace {

TEST(SizeTest, TheDllStaysWithinTheLimitOfItsArchitecture) {
    std::string path = BuiltPluginPath();
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) << path;
    ULONGLONG size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    EXPECT_LE(size, static_cast<ULONGLONG>(TESSAVOK_DLL_SIZE_LIMIT))
        << path << " has " << size << " bytes";
    std::printf("%s: %llu bytes, limit %d\n", path.c_str(), size, TESSAVOK_DLL_SIZE_LIMIT);
}

}  // namespace
