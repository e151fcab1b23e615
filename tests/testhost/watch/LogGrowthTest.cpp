// Each line appended to the log while it is watched gets the moment it arrived; lines that
// were there before the mark are not the run's.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testhost/base/FileText.h"
#include "testhost/watch/LogGrowth.h"

namespace {

void Append(const std::string& path, const char* text) {
    FILE* pFile = std::fopen(path.c_str(), "ab");
    ASSERT_NE(pFile, nullptr);
    std::fputs(text, pFile);
    std::fclose(pFile);
}

// Until the watch has seen `lines` lines whole, or 5 s, so a loaded machine only waits.
std::vector<DWORD> TicksOnceSeen(const LogGrowth& growth, size_t lines) {
    DWORD start = GetTickCount();
    std::vector<DWORD> ticks;
    do {
        ticks = growth.LineTicks();
        bool seen = ticks.size() >= lines;
        for (size_t i = 0; seen && i < lines; ++i) seen = ticks[i] != 0;
        if (seen) break;
        Sleep(5);
    } while (GetTickCount() - start < 5000);
    return ticks;
}

TEST(LogGrowthTest, StampsEachLineWhenItArrived) {
    std::string path = NewTempFile("lg");
    ASSERT_FALSE(path.empty());
    Append(path, "old\r\n");
    LogGrowth growth;
    ASSERT_TRUE(growth.Start(MarkLog(path)));

    DWORD beforeFirst = GetTickCount();
    Append(path, "273\r\n9999\r\n");
    std::vector<DWORD> ticks = TicksOnceSeen(growth, 2);
    DWORD beforeSecond = GetTickCount();
    Append(path, "27");  // half a line is no line yet
    Sleep(3 * LogGrowth::kLookEveryMs);
    DWORD beforeWhole = GetTickCount();
    Append(path, "3\r\n");
    std::vector<DWORD> later = TicksOnceSeen(growth, 3);
    growth.Stop();

    ASSERT_EQ(ticks.size(), 2u);
    ASSERT_EQ(later.size(), 3u);
    for (DWORD tick : ticks) {
        EXPECT_GE(static_cast<LONG>(tick - beforeFirst), 0);
        EXPECT_LE(static_cast<LONG>(tick - beforeSecond), 0);
    }
    EXPECT_EQ(later[0], ticks[0]);
    EXPECT_GE(static_cast<LONG>(later[2] - beforeWhole), 0);
    DeleteFileA(path.c_str());
}

// The report of a run that ends early is made while the plug-in may still append.
TEST(LogGrowthTest, LinesNoLookSawHaveNoMoment) {
    std::string path = NewTempFile("lg");
    ASSERT_FALSE(path.empty());
    LogGrowth growth;
    ASSERT_TRUE(growth.Start(MarkLog(path)));
    Append(path, "273\r\n");
    ASSERT_EQ(TicksOnceSeen(growth, 1).size(), 1u);
    growth.Stop();
    Append(path, "9999\r\n");
    std::vector<DWORD> ticks = growth.LineTicks();
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_NE(ticks[0], 0u);
    EXPECT_EQ(ticks[1], 0u);
    DeleteFileA(path.c_str());
}

}  // namespace
