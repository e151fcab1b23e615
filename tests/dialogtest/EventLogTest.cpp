/*
 * Runs LogValue against the real log path and compares the bytes left in the file. The fixture's
 * SavedLog sets an existing log aside before each test and puts it back afterwards, so a test
 * begins with no file unless it writes one. The table covers starting contents and number formats;
 * the single tests cover order, closing and a path that cannot be opened.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>

#include "dialogtest/EventLog.h"
#include "tests/dialogtest/LogFile.h"
#include "testhost/base/Owned.h"
#include "testhost/base/StdoutRedirect.h"

namespace {

class EventLogTest : public testing::Test {
protected:
    SavedLog savedLog;
};

// fileExists tells a missing file from an empty one, since before is "" for both.
struct AppendCase {
    const char* name;
    bool fileExists;
    std::string before;
    int value;
    std::string after;
};

// The row with foreign bytes passes explicit lengths, 6 before and 9 after, because a string built
// from the literal alone would stop at its embedded zero.
const AppendCase kAppendCases[] = {
    {"CreatesMissingFile", false, "", 273, "273\r\n"},
    {"AppendsToEmptyFile", true, "", 273, "273\r\n"},
    {"AppendsAfterLines", true, "273\r\n9999\r\n", 3, "273\r\n9999\r\n3\r\n"},
    {"KeepsForeignBytes", true, std::string("x\n\0\xff\r\n", 6), 4,
     std::string("x\n\0\xff\r\n4\r\n", 9)},
    {"FollowsLastLineWithoutEnd", true, "273\r\n12", 4, "273\r\n124\r\n"},
    {"NegativeValue", false, "", -1, "-1\r\n"},
    {"SmallestValue", false, "", INT_MIN, "-2147483648\r\n"},
    {"Zero", false, "", 0, "0\r\n"},
};

class AppendTest : public EventLogTest, public testing::WithParamInterface<AppendCase> {};

TEST_P(AppendTest, WritesOneLineAtTheEnd) {
    const AppendCase& c = GetParam();
    if (c.fileExists) WriteLog(c.before);
    LogValue(c.value);
    EXPECT_EQ(ReadLog(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Values, AppendTest, testing::ValuesIn(kAppendCases),
                         [](const testing::TestParamInfo<AppendCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(EventLogTest, SuccessiveValuesFollowInOrder) {
    for (int value : {273, 9999, 273, 3}) LogValue(value);
    EXPECT_EQ(ReadLog(), "273\r\n9999\r\n273\r\n3\r\n");
}

TEST_F(EventLogTest, ClosesTheFileAfterEveryValue) {
    LogValue(273);
    // No share mode: this open fails while any handle to the file is still open.
    OwnedFile file(CreateFileA(kEventLogPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(file.Valid());
}

TEST_F(EventLogTest, DropsValueSilentlyWhenFileCannotBeOpened) {
    // A directory under the log's name makes opening it as a file fail.
    ASSERT_TRUE(CreateDirectoryA(kEventLogPath, nullptr));
    StdoutCapture capture;
    LogValue(273);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_NE(GetFileAttributesA(kEventLogPath) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    // Each value is tried afresh.
    ASSERT_TRUE(RemoveDirectoryA(kEventLogPath));
    LogValue(9999);
    EXPECT_EQ(ReadLog(), "9999\r\n");
}

}  // namespace
