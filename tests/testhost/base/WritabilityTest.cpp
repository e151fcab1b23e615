// The checks that a run's files can be written, on files and folders made here: nothing is
// changed or left behind, and the reason names what is wrong.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "testhost/base/FileText.h"
#include "testhost/base/Writability.h"
#include "tests/testhost/TempFolder.h"

namespace {

TEST(WritabilityTest, FilesThatCannotBeAppendedToAreNamedAndNothingIsLeftBehind) {
    TempFolder folder;
    std::string existing = folder.Write("log.txt", "273\n");
    std::string directory = folder.MakeFolder("dir.txt");
    EXPECT_EQ("", WhyFileCannotBeWritten(existing));
    EXPECT_EQ("273\n", ReadFileFrom(existing, 0));  // the content stays
    EXPECT_EQ("", WhyFileCannotBeWritten(folder.PathOf("new.txt")));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.PathOf("new.txt").c_str()));
    EXPECT_EQ("it is a directory", WhyFileCannotBeWritten(directory));
    EXPECT_NE("", WhyFileCannotBeWritten(folder.PathOf("missing\\new.txt")));
    EXPECT_NE("", WhyFileCannotBeWritten(existing + "\\below-a-file.txt"));
}

TEST(WritabilityTest, FoldersAreMadeAndFilesCanBeMadeInThem) {
    TempFolder folder;
    std::string file = folder.Write("file.txt", "x");
    std::string nested = folder.PathOf("a\\b");
    EXPECT_EQ("", WhyFolderCannotBeFilled(nested));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(nested.c_str()));
    EXPECT_EQ("it is a file, not a folder", WhyFolderCannotBeFilled(file));
    std::string belowFile = WhyFolderCannotBeFilled(file + "\\shots");
    EXPECT_EQ("it cannot be made: ", belowFile.substr(0, 19)) << belowFile;
}

// An output is written whole and read back; a device that takes bytes and keeps none on
// purpose (NUL) is written without being read back, which would wait on a terminal or pipe.
TEST(WritabilityTest, AnOutputIsWrittenWholeOrTheReasonIsGiven) {
    TempFolder folder;
    std::string report = folder.Write("report.json", "an older, longer report\n");
    std::string bytes(200000, 'x');
    bytes[7] = '\0';
    EXPECT_EQ("", WriteWholeFile(report, bytes));
    EXPECT_EQ(bytes, ReadFileFrom(report, 0));
    EXPECT_EQ("", WriteWholeFile(report, ""));
    EXPECT_EQ(0, FileSize(report));
    EXPECT_EQ("", WriteWholeFile("NUL", bytes));
    std::string directory = folder.MakeFolder("dir.json");
    std::string why = WriteWholeFile(directory, bytes);
    EXPECT_EQ("it cannot be opened: ", why.substr(0, 21)) << why;
    why = WriteWholeFile(folder.PathOf("missing\\report.json"), bytes);
    EXPECT_EQ("it cannot be opened: ", why.substr(0, 21)) << why;
}

}  // namespace
